// FLTK keeps preferences in files under the home folder: its options, read on their first
// use, and the file chooser's, written as soon as a chooser is made. The program keeps no
// state, so the toolkit is given a home folder where no file can be made while it opens
// those preferences.
#pragma once

#include <functional>

// Runs what makes FLTK open its per-user preferences (the first look at an option, each
// file chooser made) with them pointed where they can be neither read nor written.
void WithoutUserPreferences(const std::function<void()>& open);
// Reads FLTK's options now, with the preferences pointed away.
void ReadToolkitOptionsWithoutPreferences();
