// What a drop onto a path box carries, made into the path it stands for: a file manager
// offers a list of URIs (text/uri-list), a text editor plain text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The path of the first file in the dropped text, decoded: "file:///dados/a%C3%A7.tif" and
// "file://thisHost/dados/aç.tif" are "/dados/aç.tif". A plain path (or any text that is no
// URI) stands for itself, its first line. Nothing for a URI of anything but a local file,
// for a malformed one, and for an empty drop. Lines starting with '#' are comments.
std::optional<std::string> DroppedFilePath(std::string_view text, std::string_view localHostName);

// Every file of the dropped text, decoded as above: all of a list of URIs, in its order, or
// nothing when any of them is not a local file (a drop taken in part would stand for other
// files than the user's); plain text stands for one path, its first line.
std::optional<std::vector<std::string>> DroppedFilePaths(std::string_view text, std::string_view localHostName);

// What a drop leaves in a path box: the one path, or several as FileNameList writes them;
// nothing when the drop is refused.
std::optional<std::string> DroppedBoxText(std::string_view text, std::string_view localHostName);
