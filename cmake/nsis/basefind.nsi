; basefind.nsi - the Windows installer of basefind and the quorvel library.
;
; NSIS.template.in, filled in by CPack, defines VERSION, PUBLISHER,
; TOOL_TYPE, LICENSE_FILE, STAGE (the staged installation), OUTFILE and the
; macros InstallFiles and RemoveInstalledFiles (nsis/files.cmake), then
; includes this file.
;
; For one user, without administrator rights, the installer
;  1. removes the installation registered earlier for the user, wherever it
;     is, with its own uninstaller (an update);
;  2. installs the staged tree into a folder of the user's choice
;     (%LOCALAPPDATA%\Programs\basefind unless changed; /S silent,
;     /D=<folder> last and unquoted);
;  3. appends <folder>\tools\<type>\bin to the user's PATH (HKCU\Environment)
;     unless it is there, and tells running programs;
;  4. registers its uninstaller with the user's programs.  The uninstaller
;     removes the files the package holds, the folders they leave empty, the
;     PATH entry the installer added and the registration; a file put into
;     the folder since stays, and so does the folder holding it.
;
; PATH is edited as one text in an NSIS variable, which holds at most
; NSIS_MAX_STRLEN - 1 characters (1023 in Debian's build), so a PATH is
; edited only when it has at most PATH_LIMIT characters, before and after.
; A longer one would come back cut, so it is left alone: the installer stops
; before it changes anything (unless the user chooses to install without
; the PATH entry), and the uninstaller says which entry to remove by hand.

Unicode true
Target amd64-unicode
RequestExecutionLevel user
ManifestSupportedOS all
ManifestDPIAware true
SetCompressor /SOLID lzma
; No file's build time in the installer, which would change with each
; build: the installed files take the time they are installed at.
SetDateSave off

!include LogicLib.nsh
!include WinMessages.nsh
!include MUI2.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\basefind"
!define UNINSTALLER "Uninstall.exe"
!define TOOL_BIN "tools\${TOOL_TYPE}\bin"
; The longest PATH text edited.  ReadRegStr fills the whole variable with a
; value stored without its terminator and cuts its last character: a text of
; NSIS_MAX_STRLEN - 1 characters may be a longer one cut, one less is whole.
!define /math PATH_LIMIT ${NSIS_MAX_STRLEN} - 2
!define HKCU_HANDLE -2147483647 ; HKEY_CURRENT_USER, sign-extended as Windows has it
!define RRF_ANY_NOEXPAND 0x1000ffff ; any type, %variables% left as written
!define ERROR_FILE_NOT_FOUND 2
!define REG_SZ 1
!define REG_EXPAND_SZ 2

Name "basefind ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\basefind"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "basefind ${VERSION}"

Var PathEntry    ; <folder>\tools\<type>\bin, the entry this installation puts on PATH
Var PathValue    ; the user's PATH as read, %variables% unexpanded
Var PathType     ; its registry type: REG_SZ, REG_EXPAND_SZ, or 0 when there is none
Var PathRest     ; PathValue less the entries DropPathEntry dropped
Var PathDropped  ; how many it dropped
Var PathNew      ; the text WriteUserPath writes
Var PathError    ; why PATH cannot be edited, or ""
Var PathWanted   ; 1 when the installer is to put PathEntry on PATH
Var PathAdded    ; the entry the installer added to PATH, or ""
Var EarlierDir   ; the folder of the installation registered earlier, or ""
Var EarlierEntry ; the PATH entry that installation added, or ""

!define MUI_ABORTWARNING
!define MUI_DIRECTORYPAGE_TEXT_TOP "basefind is installed for you alone; no administrator rights are needed. The folder ${TOOL_BIN} inside the folder below goes on your PATH, so that a new command prompt finds basefind."
!insertmacro MUI_PAGE_LICENSE "${LICENSE_FILE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "basefind"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "basefind ${VERSION} setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "MIT licence"

; ---- The user's PATH, for the installer and the uninstaller alike ----------

!macro PathFunctions un

; Reads the user's PATH into PathValue and PathType.  PathError says why it
; cannot be edited whole (too long for a variable, not a text, unreadable),
; else it is "".  No PATH of the user's own reads as "", type 0.
Function ${un}ReadUserPath
  StrCpy $PathValue ""
  StrCpy $PathType 0
  StrCpy $PathError ""
  ; Type and size first: ReadRegStr alone reads a value too long for it as
  ; one that is not there.
  System::Call 'advapi32::RegGetValueW(p ${HKCU_HANDLE}, w "Environment", w "Path", i ${RRF_ANY_NOEXPAND}, *i 0 r1, p 0, *i 0 r2) i .r0'
  ${If} $0 = ${ERROR_FILE_NOT_FOUND}
    Return
  ${ElseIf} $0 <> 0
    StrCpy $PathError "your PATH could not be read (error $0)"
    Return
  ${ElseIf} $1 <> ${REG_SZ}
  ${AndIf} $1 <> ${REG_EXPAND_SZ}
    StrCpy $PathError "your PATH is not a text (registry type $1)"
    Return
  ${EndIf}
  IntOp $2 $2 / 2
  IntOp $2 $2 - 1 ; characters, less the terminator
  ${If} $2 > ${PATH_LIMIT}
    StrCpy $PathError "your PATH is $2 characters long, and this setup edits one of at most ${PATH_LIMIT}"
    Return
  ${EndIf}
  ClearErrors
  ReadRegStr $PathValue HKCU "Environment" "Path"
  StrLen $2 $PathValue
  ${If} ${Errors}
  ${OrIf} $2 > ${PATH_LIMIT}
    StrCpy $PathValue ""
    StrCpy $PathError "your PATH could not be read whole"
    Return
  ${EndIf}
  StrCpy $PathType $1
FunctionEnd

; Splits PathValue at ';' and drops every entry equal to $R0, case ignored
; as Windows compares names.  PathRest: the other entries in their order,
; joined as before; PathDropped: how many were dropped.
;   "C:\a;X;;C:\b" less "x"  =>  "C:\a;;C:\b", 1
;   "X"            less "X"  =>  "", 1
Function ${un}DropPathEntry
  StrCpy $PathRest ""
  StrCpy $PathDropped 0
  StrCpy $0 "" ; the entry being read
  StrCpy $1 0  ; the position in PathValue
  StrLen $2 $PathValue
  StrCpy $3 0  ; entries kept
  ${Do}
    StrCpy $4 $PathValue 1 $1
    ${If} $1 >= $2
    ${OrIf} $4 == ";"
      ${If} $0 == $R0
        IntOp $PathDropped $PathDropped + 1
      ${Else}
        ${If} $3 > 0
          StrCpy $PathRest "$PathRest;"
        ${EndIf}
        StrCpy $PathRest "$PathRest$0"
        IntOp $3 $3 + 1
      ${EndIf}
      StrCpy $0 ""
    ${Else}
      StrCpy $0 "$0$4"
    ${EndIf}
    IntOp $1 $1 + 1
  ${LoopUntil} $1 > $2
FunctionEnd

; Writes PathNew as the user's PATH, of the type it had (REG_EXPAND_SZ for a
; new one, as Windows makes it), or deletes the value when PathNew is empty;
; then tells running programs that the environment changed.
Function ${un}WriteUserPath
  ClearErrors
  ${If} $PathNew == ""
    DeleteRegValue HKCU "Environment" "Path"
  ${ElseIf} $PathType = ${REG_SZ}
    WriteRegStr HKCU "Environment" "Path" $PathNew
  ${Else}
    WriteRegExpandStr HKCU "Environment" "Path" $PathNew
  ${EndIf}
  ${If} ${Errors}
    StrCpy $PathError "your PATH could not be written"
  ${EndIf}
  SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
FunctionEnd

; Drops the entry $R0 from the user's PATH.  When PATH cannot be edited it
; stays as it is, and the user is told to remove the entry by hand.
Function ${un}RemoveFromUserPath
  Call ${un}ReadUserPath
  ${If} $PathError == ""
    Call ${un}DropPathEntry
    ${If} $PathDropped = 0
      Return
    ${EndIf}
    StrCpy $PathNew $PathRest
    Call ${un}WriteUserPath
  ${EndIf}
  ${If} $PathError == ""
    DetailPrint "Removed $R0 from PATH"
  ${Else}
    DetailPrint "PATH left unchanged: $PathError"
    MessageBox MB_OK|MB_ICONEXCLAMATION "PATH is left unchanged: $PathError.$\n$\nRemove $R0 from your PATH yourself." /SD IDOK
    SetErrorLevel 2
  ${EndIf}
FunctionEnd

!macroend
!insertmacro PathFunctions ""
!insertmacro PathFunctions "un."

; PathNew: PathValue with PathEntry appended, or PathError when the result
; would not fit.  A trailing ';' stays last, so that dropping the entry
; again gives back the same text.
;   "C:\a"  =>  "C:\a;X"      "C:\a;"  =>  "C:\a;X;"      ""  =>  "X"
Function AppendPathEntry
  StrLen $0 $PathValue
  StrLen $1 $PathEntry
  StrCpy $2 $PathValue 1 -1
  ${If} $0 = 0
    StrCpy $3 $1
    StrCpy $4 $PathEntry
  ${ElseIf} $2 == ";"
    IntOp $3 $0 + $1
    IntOp $3 $3 + 1
    StrCpy $4 "$PathValue$PathEntry;"
  ${Else}
    IntOp $3 $0 + $1
    IntOp $3 $3 + 1
    StrCpy $4 "$PathValue;$PathEntry"
  ${EndIf}
  ${If} $3 > ${PATH_LIMIT}
    StrCpy $PathError "your PATH would become $3 characters long, and this setup writes one of at most ${PATH_LIMIT}"
  ${Else}
    StrCpy $PathNew $4
  ${EndIf}
FunctionEnd

; ---- The installer ----------------------------------------------------------

; $0: 1 when $INSTDIR holds a ';', which would split its PATH entry in two.
Function InstDirHasSemicolon
  StrCpy $0 0
  StrLen $1 $INSTDIR
  ${For} $2 0 $1
    StrCpy $3 $INSTDIR 1 $2
    ${If} $3 == ";"
      StrCpy $0 1
    ${EndIf}
  ${Next}
FunctionEnd

Function .onVerifyInstDir
  Call InstDirHasSemicolon
  ${If} $0 = 1
    Abort
  ${EndIf}
FunctionEnd

; PathWanted: whether PathEntry can go on the user's PATH once the earlier
; installation has taken its entry away; decided before anything changes.
; When it cannot, the user chooses between installing without it and
; stopping (a silent setup stops, with status 2).
Function CheckUserPath
  StrCpy $PathWanted 1
  Call ReadUserPath
  ${If} $PathError == ""
  ${AndIf} $EarlierEntry != ""
    StrCpy $R0 $EarlierEntry
    Call DropPathEntry
    StrCpy $PathValue $PathRest
  ${EndIf}
  ${If} $PathError == ""
    StrCpy $R0 $PathEntry
    Call DropPathEntry
    ${If} $PathDropped = 0
      Call AppendPathEntry
    ${EndIf}
  ${EndIf}
  ${If} $PathError != ""
    DetailPrint "PATH cannot be edited: $PathError"
    MessageBox MB_YESNO|MB_ICONEXCLAMATION "This setup cannot put basefind on your PATH: $PathError, and it does not cut PATH short.$\n$\nInstall without changing PATH? You can add $PathEntry to it yourself." /SD IDNO IDYES withoutPath
    Abort "Nothing was installed: $PathError."
  withoutPath:
    StrCpy $PathWanted 0
  ${EndIf}
FunctionEnd

; The installation registered earlier goes first, with its own uninstaller
; (its files, its PATH entry, its registration), wherever it is.  One whose
; uninstaller is gone leaves its PATH entry to drop here.
Function RemoveEarlierInstallation
  ${If} $EarlierDir == ""
    Return
  ${EndIf}
  ${If} ${FileExists} "$EarlierDir\${UNINSTALLER}"
    DetailPrint "Removing the installation in $EarlierDir"
    ClearErrors
    ; _?= runs it in place, so that ExecWait waits for it.
    ExecWait '"$EarlierDir\${UNINSTALLER}" /S _?=$EarlierDir' $0
    ${If} ${Errors}
    ${OrIf} $0 <> 0
      Abort "The installation in $EarlierDir could not be removed."
    ${EndIf}
    Delete "$EarlierDir\${UNINSTALLER}"
    RMDir "$EarlierDir"
  ${ElseIf} $EarlierEntry != ""
    StrCpy $R0 $EarlierEntry
    Call RemoveFromUserPath
  ${EndIf}
FunctionEnd

; Appends PathEntry to the user's PATH unless it is there; PathAdded tells
; the uninstaller what to take away.
Function AddToUserPath
  StrCpy $PathAdded ""
  Call ReadUserPath
  ${If} $PathError == ""
    StrCpy $R0 $PathEntry
    Call DropPathEntry
    ${If} $PathDropped > 0
      DetailPrint "$PathEntry is on PATH already"
      Return
    ${EndIf}
    Call AppendPathEntry
  ${EndIf}
  ${If} $PathError == ""
    Call WriteUserPath
  ${EndIf}
  ${If} $PathError == ""
    StrCpy $PathAdded $PathEntry
    DetailPrint "Added $PathEntry to PATH"
  ${Else}
    DetailPrint "PATH left unchanged: $PathError"
    MessageBox MB_OK|MB_ICONEXCLAMATION "PATH is left unchanged: $PathError.$\n$\nAdd $PathEntry to your PATH yourself." /SD IDOK
    SetErrorLevel 2
  ${EndIf}
FunctionEnd

Section "basefind" SecMain
  SectionIn RO
  Call InstDirHasSemicolon
  ${If} $0 = 1
    Abort "Nothing was installed: a folder whose name holds ';' cannot go on PATH."
  ${EndIf}
  StrCpy $PathEntry "$INSTDIR\${TOOL_BIN}"
  ReadRegStr $EarlierDir HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ReadRegStr $EarlierEntry HKCU "${UNINSTALL_KEY}" "PathEntry"

  Call CheckUserPath
  Call RemoveEarlierInstallation

  SetOutPath "$INSTDIR"
  ; Every folder (the type's share tree starts empty) and file, in order.
  !insertmacro InstallFiles
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"

  StrCpy $PathAdded ""
  ${If} $PathWanted = 1
    Call AddToUserPath
  ${EndIf}

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "basefind ${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "PathEntry" "$PathAdded"
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  SectionGetSize ${SecMain} $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; ---- The uninstaller --------------------------------------------------------

Section "Uninstall"
  ; The registration is this installation's when it names this folder; the
  ; PATH entry to drop is then the one it recorded (none when PATH had it
  ; before), else the one the installer would have added.
  ReadRegStr $EarlierDir HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $EarlierDir == $INSTDIR
    ReadRegStr $R0 HKCU "${UNINSTALL_KEY}" "PathEntry"
  ${Else}
    StrCpy $R0 "$INSTDIR\${TOOL_BIN}"
  ${EndIf}
  ${If} $R0 != ""
    Call un.RemoveFromUserPath
  ${EndIf}

  !insertmacro RemoveInstalledFiles
  Delete "$INSTDIR\${UNINSTALLER}"
  RMDir "$INSTDIR"
  ${If} $EarlierDir == $INSTDIR
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ${EndIf}
SectionEnd
