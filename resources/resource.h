// Ids shared by the resource script, the shell, config and the engine.
// Kept free of C++ so that the resource compiler reads it as plain #defines.
#ifndef LEXARO_RESOURCE_H
#define LEXARO_RESOURCE_H

/* Controls of "LXMAIN". */
#define IDC_LANGUAGE 101
#define IDC_ALWAYSONTOP 102
#define IDC_SEARCHTEXT 204
#define IDC_RESULTTEXT 205
#define IDC_HEADWORDS 401
#define IDC_TRANSLATIONS 402
#define IDC_DICTBUTTON1 804
#define IDC_DICTBUTTON2 805
#define IDC_DICTBUTTON3 806
#define IDC_DICTBUTTON4 807
#define IDC_DICTBUTTON5 808
#define IDC_HELPBUTTON 809
#define IDC_DICTLABEL 901

/* Help menu commands. */
#define IDM_HELPCONTENTS 501
#define IDM_HELPINTRO 502
#define IDM_HELPCOMMANDS 503
#define IDM_HELPUSAGE 504
#define IDM_HELPMESSAGES 505
#define IDM_HELPONHELP 506
#define IDM_ABOUT 507

/* String table. */
#define IDS_MENU_FIRST 1 /* 1..7: the help menu's items, in order */
#define IDS_MENU_LAST 7
#define IDS_SECTION 32
#define IDS_KEY_ONTOP 33
#define IDS_KEY_X 34
#define IDS_KEY_Y 35
#define IDS_KEY_LANGUAGES 36
#define IDS_KEY_LASTLANGUAGE 37
#define IDS_ERROR_CAPTION 201
#define IDS_ERROR_WINDOW 202
#define IDS_ERROR_DICTIONARY 203
#define IDS_HELPKEY_INTRO 301
#define IDS_HELPKEY_COMMANDS 302
#define IDS_HELPKEY_MESSAGES 303
#define IDS_HELPKEY_USAGE 304

#endif
