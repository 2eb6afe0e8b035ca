; The Windows installer of Pardovex: the dialog program and the batch converter, Start-menu
; entries, the batch converter's folder on the PATH when asked (/PATH on the command line, or
; the component), the licence texts of the program and its libraries, and an uninstaller.
; Per user by default (no administrator rights); /AllUsers installs for every user.
; makensis -DVERSION=... -DBIN_DIR=... -DLICENSE_DIR=... -DOUT_FILE=... Pardovex.nsi
Unicode true
; A 64-bit installer for the 64-bit programs (and for Wine without its 32-bit half).
Target amd64-unicode
SetCompressor /SOLID lzma

!define PRODUCT "Pardovex"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh
!include WinMessages.nsh
!include WordFunc.nsh

Name "${PRODUCT} ${VERSION}"
OutFile "${OUT_FILE}"
BrandingText "${PRODUCT} ${VERSION}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
Var InstallMode ; "CurrentUser" or "AllUsers"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!insertmacro MUI_PAGE_LICENSE "${LICENSE_DIR}\Pardovex.txt"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "PortugueseBR"

Function .onInit
    ; /AllUsers installs for every user, in Program Files; /PATH on the command line (a
    ; silent install has no components page) selects the PATH.
    ${GetParameters} $0
    StrCpy $InstallMode "CurrentUser"
    SetShellVarContext current
    ClearErrors
    ${GetOptions} $0 "/AllUsers" $1
    ${IfNot} ${Errors}
        StrCpy $InstallMode "AllUsers"
        SetShellVarContext all
        StrCpy $INSTDIR "$PROGRAMFILES64\${PRODUCT}"
    ${EndIf}
    ClearErrors
    ${GetOptions} $0 "/PATH" $1
    ${IfNot} ${Errors}
        SectionSetFlags 2 ${SF_SELECTED}
    ${EndIf}
FunctionEnd

Function un.onInit
    ; Installed for every user when the machine's uninstall entry names this folder.
    StrCpy $InstallMode "CurrentUser"
    SetShellVarContext current
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 == $INSTDIR
        StrCpy $InstallMode "AllUsers"
        SetShellVarContext all
    ${EndIf}
FunctionEnd

Section "Pardovex" SecProgram
    SectionIn RO
    SetOutPath "$INSTDIR"
    File "${BIN_DIR}\Pardovex.exe"
    File "${BIN_DIR}\pardovex-batch.exe"
    SetOutPath "$INSTDIR\licencas"
    File "${LICENSE_DIR}\*.txt"
    WriteUninstaller "$INSTDIR\Desinstalar.exe"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Pardovex.exe"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Desinstalar.exe"'
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Desinstalar.exe" /S'
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Atalhos no menu Iniciar" SecShortcuts
    CreateDirectory "$SMPROGRAMS\${PRODUCT}"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk" "$INSTDIR\Pardovex.exe"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}\Desinstalar ${PRODUCT}.lnk" "$INSTDIR\Desinstalar.exe"
SectionEnd

; Section 2: its index is the one .onInit selects for /PATH.
Section /o "pardovex-batch no PATH" SecPath
    ${If} $InstallMode == "AllUsers"
        ReadRegStr $0 HKLM "SYSTEM\CurrentControlSet\Control\Session Manager\Environment" "Path"
    ${Else}
        ReadRegStr $0 HKCU "Environment" "Path"
    ${EndIf}
    ${If} $0 == ""
        StrCpy $0 "$INSTDIR"
    ${Else}
        StrCpy $0 "$0;$INSTDIR"
    ${EndIf}
    ${If} $InstallMode == "AllUsers"
        WriteRegExpandStr HKLM "SYSTEM\CurrentControlSet\Control\Session Manager\Environment" "Path" "$0"
    ${Else}
        WriteRegExpandStr HKCU "Environment" "Path" "$0"
    ${EndIf}
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "AddedToPath" 1
    SendMessage ${HWND_BROADCAST} ${WM_WININICHANGE} 0 "STR:Environment" /TIMEOUT=5000
SectionEnd

Section "Uninstall"
    ReadRegDWORD $1 SHCTX "${UNINSTALL_KEY}" "AddedToPath"
    ${If} $1 == 1
        ${If} $InstallMode == "AllUsers"
            ReadRegStr $0 HKLM "SYSTEM\CurrentControlSet\Control\Session Manager\Environment" "Path"
        ${Else}
            ReadRegStr $0 HKCU "Environment" "Path"
        ${EndIf}
        ${WordReplace} "$0" ";$INSTDIR" "" "+" $0
        ${WordReplace} "$0" "$INSTDIR" "" "+" $0
        ${If} $InstallMode == "AllUsers"
            WriteRegExpandStr HKLM "SYSTEM\CurrentControlSet\Control\Session Manager\Environment" "Path" "$0"
        ${ElseIf} $0 == ""
            DeleteRegValue HKCU "Environment" "Path"
        ${Else}
            WriteRegExpandStr HKCU "Environment" "Path" "$0"
        ${EndIf}
        SendMessage ${HWND_BROADCAST} ${WM_WININICHANGE} 0 "STR:Environment" /TIMEOUT=5000
    ${EndIf}
    Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk"
    Delete "$SMPROGRAMS\${PRODUCT}\Desinstalar ${PRODUCT}.lnk"
    RMDir "$SMPROGRAMS\${PRODUCT}"
    Delete "$INSTDIR\Pardovex.exe"
    Delete "$INSTDIR\pardovex-batch.exe"
    Delete "$INSTDIR\licencas\*.txt"
    RMDir "$INSTDIR\licencas"
    Delete "$INSTDIR\Desinstalar.exe"
    RMDir "$INSTDIR"
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd
