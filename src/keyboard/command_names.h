/*
 * Fixed lookup tables that turn a command code or a key's scan code into text, plus the two
 * functions that look up the names. All of it is compile-time data with static lifetime, so
 * nothing needs setting up and a returned view stays good for the whole run. Command codes tie the
 * first two tables together: a code read from the display list leads to its name in the command
 * table, and the same number selects a record in the key table code. Position therefore carries
 * the meaning, and a line inserted or removed in a name table renumbers everything after it.
 */
#pragma once
// The reader's vocabulary: the name of every command code, the order and groups in which
// the editors list the commands, and the names of the extended keys by scan code.

#include <array>
#include <cstdint>
#include <string_view>

namespace vxq::keyboard {

// Size of the name table here and of CommandRecords, so a code byte of 255 in a key table has no
// record; DecodeTable turns such an entry into a warning. Raising the count to 256 would make that
// byte an ordinary command with an empty name. The array length is fixed by this constant: one
// name too many does not compile, while one too few compiles and leaves the last code with an
// empty name. Unnamed codes such as 163 keep an empty string to hold their place, so that the
// codes after them stay aligned.
inline constexpr int kCommandCount = 255;  // codes 0 to 254
// Entries in the display list: 220 commands in 23 groups, with 22 separators between them.
// Positions count from 1 while the array counts from 0, so position p is read at index p - 1:
// position 17, index 16, is the first separator, and position 20, index 19, is code 129, "Go to
// page". Keep the number in step with the list, since missing entries are filled with 0, which is
// the code of "Character left". A name alone gives a command no row: codes 220 and 254 are named
// but do not appear.
inline constexpr int kDisplayListSize = 242;
// A real command code used as a marker: 253 is also "No action" in the name table, and the list's
// uint8_t elements leave no negative value to use instead. A loop over the display list has to
// compare with kSeparator before it treats the entry as a command, because CommandName(253)
// returns a proper name and a CommandRecords array has an element 253, so neither lookup would
// reveal the mistake. It follows that command 253 can never have a row of its own in this list.
// That fits the table writer, which stops at kLastWrittenCode, 252.
inline constexpr uint8_t kSeparator = 253;  // in the display list: a line between groups

// clang-format off
inline constexpr std::array<std::string_view, kCommandCount> kCommandNames = {{
    "Character left",  // 0
    "Character right",  // 1
    "Word left",  // 2
    "Word right",  // 3
    "Line up",  // 4
    "Line down",  // 5
    "Scroll up",  // 6
    "Scroll down",  // 7
    "Page down",  // 8
    "Page up",  // 9
    "Top of window",  // 10
    "Bottom of window",  // 11
    "Cursor to left side",  // 12
    "Cursor to right side",  // 13
    "Top of screen",  // 14
    "Bottom of screen",  // 15
    "Up to equal indent",  // 16
    "Down to equal indent",  // 17
    "Go to line",  // 18
    "Go to column",  // 19
    "Go to window",  // 20
    "Previous cursor position",  // 21
    "Undo last deletion",  // 22
    "Restore line",  // 23
    "Tab",  // 24
    "Insert control char",  // 25
    "New line",  // 26
    "Insert line",  // 27
    "Delete current character",  // 28
    "Delete left character",  // 29
    "Delete right word",  // 30
    "Delete line right",  // 31
    "Delete line",  // 32
    "Delete Line (no undo)",  // 33
    "Find pattern",  // 34
    "Find and replace",  // 35
    "Search and apply macro",  // 36
    "Find next",  // 37
    "Invoke DOS shell",  // 38
    "Backward tab",  // 39
    "Edit another file",  // 40
    "Abandon file",  // 41
    "Read file into window",  // 42
    "Save and continue edit",  // 43
    "Write block to file",  // 44
    "Save and exit to DOS",  // 45
    "Add window",  // 46
    "Resize current window",  // 47
    "Save/switch files",  // 48
    "Next window",  // 49
    "Show help summary",  // 50
    "Zoom current window",  // 51
    "Begin block",  // 52
    "End block",  // 53
    "Top of block",  // 54
    "Bottom of block",  // 55
    "Copy block",  // 56
    "Move block",  // 57
    "Delete block",  // 58
    "Toggle block display",  // 59
    "Mark current word",  // 60
    "Toggle marker display",  // 61
    "Set marker 0",  // 62
    "Set marker 1",  // 63
    "Set marker 2",  // 64
    "Set marker 3",  // 65
    "Set marker 4",  // 66
    "Set marker 5",  // 67
    "Set marker 6",  // 68
    "Set marker 7",  // 69
    "Set marker 8",  // 70
    "Set marker 9",  // 71
    "Jump marker 0",  // 72
    "Jump marker 1",  // 73
    "Jump marker 2",  // 74
    "Jump marker 3",  // 75
    "Jump marker 4",  // 76
    "Jump marker 5",  // 77
    "Jump marker 6",  // 78
    "Jump marker 7",  // 79
    "Jump marker 8",  // 80
    "Jump marker 9",  // 81
    "Load macros from disk",  // 82
    "Write macros to disk",  // 83
    "Toggle macro record",  // 84
    "Playback macro 1",  // 85
    "Playback macro 2",  // 86
    "Playback macro 3",  // 87
    "Playback macro 4",  // 88
    "Playback macro 5",  // 89
    "Playback macro 6",  // 90
    "Playback macro 7",  // 91
    "Playback macro 8",  // 92
    "Playback macro 9",  // 93
    "Playback scrap",  // 94
    "Playback scrap 1 time",  // 95
    "Playback scrap 2 times",  // 96
    "Playback scrap 3 times",  // 97
    "Playback scrap 4 times",  // 98
    "Playback scrap 5 times",  // 99
    "Playback scrap 6 times",  // 100
    "Playback scrap 7 times",  // 101
    "Playback scrap 8 times",  // 102
    "Playback scrap 9 times",  // 103
    "Show system info",  // 104
    "Show available memory",  // 105
    "Toggle insert mode",  // 106
    "Toggle autoindent mode",  // 107
    "Toggle case",  // 108
    "Lower case",  // 109
    "Upper case",  // 110
    "Set right margin",  // 111
    "Reformat paragraph",  // 112
    "Toggle word wrap",  // 113
    "Set left margin",  // 114
    "Toggle tab line",  // 115
    "Insert undo buffer",  // 116
    "Toggle right justify",  // 117
    "Toggle pagination",  // 118
    "Import replies",  // 119
    "Center line",  // 120
    "Set colors",  // 121
    "Save defaults",  // 122
    "Print file",  // 123
    "Flush undo buffer",  // 124
    "Bulk write to default folder",  // 125
    "Bulk write to named folder",  // 126
    "Log drive/path",  // 127
    "File directory",  // 128
    "Go to page",  // 129
    "Set top margin",  // 130
    "Set bottom margin",  // 131
    "Set page length",  // 132
    "Set undo limit",  // 133
    "Toggle tab expansion",  // 134
    "Set default extension",  // 135
    "Set tab line",  // 136
    "Set tab size",  // 137
    "Save tab line",  // 138
    "Edit tab line",  // 139
    "Set temp margin",  // 140
    "Reformat block",  // 141
    "Close window",  // 142
    "Set a marker via menu",  // 143
    "Jump to marker by menu",  // 144
    "Playback macro by menu",  // 145
    "Toggle fixed tabs",  // 146
    "Temp margin to cursor",  // 147
    "Set support path",  // 148
    "Toggle hi-bit strip",  // 149
    "Edit macro",  // 150
    "Write to named file",  // 151
    "Toggle key help",  // 152
    "Previous window",  // 153
    "Next sentence",  // 154
    "Previous sentence",  // 155
    "Default tabs",  // 156
    "Set work directory",  // 157
    "Set upload directory",  // 158
    "Set download directory",  // 159
    "Set search spec",  // 160
    "Set UnZip spec",  // 161
    "Set Zip spec",  // 162
    "",  // 163
    "",  // 164
    "Toggle snow check",  // 165
    "Toggle block cursor",  // 166
    "Toggle 43 line mode",  // 167
    "Margin release",  // 168
    "",  // 169
    "",  // 170
    "Toggle tab writing",  // 171
    "Toggle compress at wrap",  // 172
    "Toggle initial zoom",  // 173
    "Help menu",  // 174
    "Status help",  // 175
    "Cursor help",  // 176
    "Quick movement help",  // 177
    "Delete help",  // 178
    "Find/Replace help",  // 179
    "File help",  // 180
    "Window help",  // 181
    "Block help",  // 182
    "Text help",  // 183
    "Tab help",  // 184
    "Utility help",  // 185
    "Setting help",  // 186
    "",  // 187
    "Macro help",  // 188
    "Print Format help",  // 189
    "Function keys",  // 190
    "Display ASCII table",  // 191
    "Set quote prefix",  // 192
    "Toggle shell swap",  // 193
    "Toggle smart swap",  // 194
    "Set swap RAM",  // 195
    "",  // 196
    "",  // 197
    "Insert Escape Character",  // 198
    "",  // 199
    "Select BBS",  // 200
    "Select conference",  // 201
    "Toggle auto msg copy",  // 202
    "Prepare upload packet",  // 203
    "",  // 204
    "Toggle tag lines",  // 205
    "Edit message header",  // 206
    "Save current packet",  // 207
    "",  // 208
    "",  // 209
    "",  // 210
    "",  // 211
    "",  // 212
    "",  // 213
    "",  // 214
    "Go to File Menu",  // 215
    "Go to Edit ops Menu",  // 216
    "Go to Board Menu",  // 217
    "Go to Packet Menu",  // 218
    "Go to System Menu",  // 219
    "Go to Options Menu",  // 220
    "Go to Config Menu",  // 221
    "",  // 222
    "View bulletins",  // 223
    "Alternate menu",  // 224
    "View new files",  // 225
    "View news",  // 226
    "Insert message header",  // 227
    "Set default folder name",  // 228
    "Bulk mark",  // 229
    "",  // 230
    "",  // 231
    "",  // 232
    "",  // 233
    "Toggle auto route",  // 234
    "",  // 235
    "",  // 236
    "Manually enter BBS name",  // 237
    "Display welcome screen",  // 238
    "Display goodbye screen",  // 239
    "Display window in ANSI",  // 240
    "",  // 241
    "",  // 242
    "",  // 243
    "",  // 244
    "",  // 245
    "",  // 246
    "",  // 247
    "",  // 248
    "Toggle column / line mode",  // 249
    "",  // 250
    "Activate menus",  // 251
    "Abort command (1 char)",  // 252
    "No action",  // 253
    "No action (main)",  // 254
}};

// Positions 1 to 242 of the display list hold a command code or kSeparator.
inline constexpr std::array<uint8_t, kDisplayListSize> kDisplayList = {{
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
    kSeparator,
    18, 19, 129, 20, 54, 55, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 21, 16, 17, 154, 155, 143, 144,
    kSeparator,
    26, 27, 25, 28, 29, 30, 31, 32, 33,
    kSeparator,
    34, 35, 36, 37,
    kSeparator,
    40, 41, 42, 44, 43, 48, 45, 151,
    kSeparator,
    46, 142, 49, 153, 47, 51,
    kSeparator,
    249, 52, 53, 56, 57, 58, 59, 60,
    kSeparator,
    84, 94, 95, 96, 97, 98, 99, 100, 101, 102, 103, 85, 86, 87, 88, 89, 90, 91, 92, 93, 145, 150, 82, 83,
    kSeparator,
    106, 107, 113, 117, 172, 114, 111, 140, 147, 168, 120, 108, 109, 110, 112, 141,
    kSeparator,
    115, 61, 118, 152,
    kSeparator,
    38, 193, 194, 195,
    kSeparator,
    127, 104, 105, 128,
    kSeparator,
    133, 148, 135, 121, 165, 166, 167, 134, 171, 149, 173, 122,
    kSeparator,
    24, 39, 146, 139, 136, 138, 137, 156,
    kSeparator,
    123, 130, 131, 132,
    kSeparator,
    191, 198,
    kSeparator,
    217, 218, 219, 221, 215, 216, 224,
    kSeparator,
    125, 126, 229, 228, 202, 192, 234, 205,
    kSeparator,
    227, 206,
    kSeparator,
    200, 237, 201, 223, 225, 238, 239, 226, 119, 207, 203, 240,
    kSeparator,
    157, 158, 159, 160, 161, 162,
    kSeparator,
    174, 50, 175, 176, 177, 178, 179, 180, 181, 182, 183, 184, 185, 186, 188, 189, 190,
    kSeparator,
    251, 252, 22, 23, 116, 124,
}};

// Indexed by scan code, not by character: entry 65 is "F7", although 65 is also the letter A.
// Function keys F1 to F10 run in steps of one from 59 plain, 84 with Shift, 94 with Ctrl and 104
// with Alt, so Ctrl+F3 is 94 + 2 = 96. F11 and F12 stand apart as pairs from 133 in the same
// order, which puts Ctrl+F12 at 133 + 4 + 1 = 138. Codes without a name hold "?" rather than an
// empty string, so a lookup has text to show for every value.
inline constexpr std::array<std::string_view, 256> kKeyNames = {{
    "?",  // 0
    "AltEsc",  // 1
    "?",  // 2
    "Ctrl@",  // 3
    "?",  // 4
    "?",  // 5
    "?",  // 6
    "?",  // 7
    "?",  // 8
    "?",  // 9
    "?",  // 10
    "?",  // 11
    "?",  // 12
    "?",  // 13
    "AltBks",  // 14
    "ShiftTab",  // 15
    "AltQ",  // 16
    "AltW",  // 17
    "AltE",  // 18
    "AltR",  // 19
    "AltT",  // 20
    "AltY",  // 21
    "AltU",  // 22
    "AltI",  // 23
    "AltO",  // 24
    "AltP",  // 25
    "Alt[",  // 26
    "Alt]",  // 27
    "AltEnter",  // 28
    "?",  // 29
    "AltA",  // 30
    "AltS",  // 31
    "AltD",  // 32
    "AltF",  // 33
    "AltG",  // 34
    "AltH",  // 35
    "AltJ",  // 36
    "AltK",  // 37
    "AltL",  // 38
    "Alt;",  // 39
    "Alt'",  // 40
    "Alt`",  // 41
    "?",  // 42
    "Alt\\",  // 43
    "AltZ",  // 44
    "AltX",  // 45
    "AltC",  // 46
    "AltV",  // 47
    "AltB",  // 48
    "AltN",  // 49
    "AltM",  // 50
    "Alt,",  // 51
    "Alt.",  // 52
    "Alt/",  // 53
    "?",  // 54
    "Alt*",  // 55
    "?",  // 56
    "?",  // 57
    "?",  // 58
    "F1",  // 59
    "F2",  // 60
    "F3",  // 61
    "F4",  // 62
    "F5",  // 63
    "F6",  // 64
    "F7",  // 65
    "F8",  // 66
    "F9",  // 67
    "F10",  // 68
    "?",  // 69
    "?",  // 70
    "Home",  // 71
    "Up",  // 72
    "PgUp",  // 73
    "AltMin",  // 74
    "Lft",  // 75
    "Ctr",  // 76
    "Rgt",  // 77
    "AltPls",  // 78
    "End",  // 79
    "Dn",  // 80
    "PgDn",  // 81
    "Ins",  // 82
    "Del",  // 83
    "ShiftF1",  // 84
    "ShiftF2",  // 85
    "ShiftF3",  // 86
    "ShiftF4",  // 87
    "ShiftF5",  // 88
    "ShiftF6",  // 89
    "ShiftF7",  // 90
    "ShiftF8",  // 91
    "ShiftF9",  // 92
    "ShiftF10",  // 93
    "CtrlF1",  // 94
    "CtrlF2",  // 95
    "CtrlF3",  // 96
    "CtrlF4",  // 97
    "CtrlF5",  // 98
    "CtrlF6",  // 99
    "CtrlF7",  // 100
    "CtrlF8",  // 101
    "CtrlF9",  // 102
    "CtrlF10",  // 103
    "AltF1",  // 104
    "AltF2",  // 105
    "AltF3",  // 106
    "AltF4",  // 107
    "AltF5",  // 108
    "AltF6",  // 109
    "AltF7",  // 110
    "AltF8",  // 111
    "AltF9",  // 112
    "AltF10",  // 113
    "CtrlPrt",  // 114
    "CtrlLft",  // 115
    "CtrlRgt",  // 116
    "CtrlEnd",  // 117
    "CtrlPgDn",  // 118
    "CtrlHome",  // 119
    "Alt1",  // 120
    "Alt2",  // 121
    "Alt3",  // 122
    "Alt4",  // 123
    "Alt5",  // 124
    "Alt6",  // 125
    "Alt7",  // 126
    "Alt8",  // 127
    "Alt9",  // 128
    "Alt0",  // 129
    "Alt-",  // 130
    "Alt=",  // 131
    "CtrlPgUp",  // 132
    "F11",  // 133
    "F12",  // 134
    "ShiftF11",  // 135
    "ShiftF12",  // 136
    "CtrlF11",  // 137
    "CtrlF12",  // 138
    "AltF11",  // 139
    "AltF12",  // 140
    "CtrlUp",  // 141
    "CtrlMin",  // 142
    "CtrlCtr",  // 143
    "CtrlPls",  // 144
    "CtrlDn",  // 145
    "CtrlIns",  // 146
    "CtrlDel",  // 147
    "CtrlTab",  // 148
    "?",  // 149
    "?",  // 150
    "AltHome",  // 151
    "AltUp",  // 152
    "AltPgUp",  // 153
    "?",  // 154
    "AltLft",  // 155
    "AltCtr",  // 156
    "AltRgt",  // 157
    "?",  // 158
    "AltEnd",  // 159
    "AltDn",  // 160
    "AltPgDn",  // 161
    "AltIns",  // 162
    "AltDel",  // 163
    "?",  // 164
    "AltTab",  // 165
    "?",  // 166
    "?",  // 167
    "?",  // 168
    "?",  // 169
    "?",  // 170
    "?",  // 171
    "?",  // 172
    "?",  // 173
    "?",  // 174
    "?",  // 175
    "?",  // 176
    "Ctrl=",  // 177
    "Ctrl'",  // 178
    "Ctrl`",  // 179
    "Ctrl,",  // 180
    "Ctrl/",  // 181
    "?",  // 182
    "?",  // 183
    "Ctrl0",  // 184
    "Ctrl1",  // 185
    "Ctrl;",  // 186
    "Ctrl3",  // 187
    "Ctrl4",  // 188
    "Ctrl5",  // 189
    "Ctrl.",  // 190
    "Ctrl7",  // 191
    "Ctrl8",  // 192
    "Ctrl9",  // 193
    "?",  // 194
    "?",  // 195
    "?",  // 196
    "?",  // 197
    "?",  // 198
    "?",  // 199
    "?",  // 200
    "?",  // 201
    "?",  // 202
    "?",  // 203
    "?",  // 204
    "?",  // 205
    "?",  // 206
    "?",  // 207
    "?",  // 208
    "?",  // 209
    "?",  // 210
    "?",  // 211
    "?",  // 212
    "?",  // 213
    "?",  // 214
    "?",  // 215
    "?",  // 216
    "?",  // 217
    "?",  // 218
    "?",  // 219
    "?",  // 220
    "?",  // 221
    "?",  // 222
    "?",  // 223
    "?",  // 224
    "?",  // 225
    "?",  // 226
    "?",  // 227
    "?",  // 228
    "?",  // 229
    "?",  // 230
    "?",  // 231
    "?",  // 232
    "?",  // 233
    "?",  // 234
    "?",  // 235
    "?",  // 236
    "?",  // 237
    "?",  // 238
    "?",  // 239
    "?",  // 240
    "?",  // 241
    "?",  // 242
    "?",  // 243
    "?",  // 244
    "?",  // 245
    "?",  // 246
    "?",  // 247
    "?",  // 248
    "?",  // 249
    "?",  // 250
    "?",  // 251
    "?",  // 252
    "?",  // 253
    "?",  // 254
    "?",  // 255
}};
// clang-format on

inline constexpr std::string_view CommandName(int code) {
  // The range test runs on the signed int before the cast: -1 turned into size_t would be a huge
  // index, and operator[] on the array checks nothing. Code 254 gives "No action (main)" and 255
  // gives an empty view. An empty result thus means either a code out of range or one of the
  // unnamed codes, such as 163, and a caller that has to tell them apart must test the code
  // itself. InitRecords stores whatever comes back, so an unnamed command gets an empty record
  // name.
  return code >= 0 && code < kCommandCount ? kCommandNames[static_cast<size_t>(code)]
                                           : std::string_view{};
}
// No range check is needed because the parameter type does the work: a uint8_t holds 0 to 255 and
// the table has 256 entries, so the array must not be shortened and the parameter must not be
// widened without adding a test. The narrowing happens at the call, so a caller holding an int
// should check it first; 315 would arrive as 315 - 256 = 59 and come back as "F1". Unlike
// CommandName, the result is never empty: a scan code with no name gives "?", so compare with that
// string to find out whether a key has one.
inline constexpr std::string_view KeyName(uint8_t scan) { return kKeyNames[scan]; }

}  // namespace vxq::keyboard
