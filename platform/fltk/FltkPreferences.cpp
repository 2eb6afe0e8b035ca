#include "FltkPreferences.h"

#include <FL/Fl.H>

#include <cstdlib>
#include <optional>
#include <string>

void WithoutUserPreferences(const std::function<void()>& open)
{
    std::optional<std::string> home;
    if (const char* value = std::getenv("HOME"))
        home = value;
    // A file is no folder, for any user: nothing can be made under it, not even by root.
    setenv("HOME", "/dev/null", 1);
    open();
    if (home)
        setenv("HOME", home->c_str(), 1);
    else
        unsetenv("HOME");
}

void ReadToolkitOptionsWithoutPreferences()
{
    // The first look at any option reads them all and never again.
    WithoutUserPreferences([] { (void)Fl::option(Fl::OPTION_VISIBLE_FOCUS); });
}
