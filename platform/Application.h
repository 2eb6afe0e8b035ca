// What the windows ask of the application object without needing its class: the owner of
// windows opened without a parent, and where commands no window handles go.
#pragma once

class CCmdTarget;
class CWnd;

// The main window; null before the application sets one and after it ends.
CWnd* AfxGetMainWnd();

// The application object as a command target; null when there is none.
CCmdTarget* AfxGetAppCommandTarget();
