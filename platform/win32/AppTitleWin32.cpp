/*
 * Derives the program's path and its title from the running executable's file name.
 */
#include "AppTitle.h"

#include "SystemText.h"

CString AfxGetExecutablePath()
{
    return CString(ExecutablePathUtf8());
}

CString AfxGetAppTitle()
{
    std::string path = ExecutablePathUtf8();
    std::string name = path.substr(path.find_last_of("/\\") + 1);
    std::string::size_type dot = name.find_last_of('.');
    // A leading dot stays: ".tool" is kept whole, while "a.b.exe" gives "a.b".
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return CString(name);
}
