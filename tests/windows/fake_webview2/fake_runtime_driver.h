#pragma once

// How a test drives the stand-in WebView2 runtime (fake_runtime.cpp) once the program has loaded
// it: plain C functions the library exports beside the runtime's own entry point, each found by
// the name given with its type (fake_read, fake_view_count, ...). A view is named by its number,
// in the order the program created the controllers.

#include <windows.h>

extern "C" {

// fake_read: fills `buffer` (UTF-8, one item per line) with "calls" (what the runtime was asked,
// for all views: "environment", "controller", "settings", "filter", "navigate", "bounds",
// "background", "visible", "close", "move-focus view=<n> reason=<n>"), or for one view "posted"
// (the JSON messages posted to it), "scripts" (the document scripts added, each followed by a line
// "----"), "source", "environment" (the number of the environment that made it, 1 for the first),
// "parent" (its window's handle, in decimal) or "closed" ("1" once its controller was closed);
// answers the length needed, -1 for no such view.
using FakeReadFunction = int (*)(char const* what, int view, char* buffer, int size);

// fake_view_count
using FakeViewCountFunction = int (*)();

// fake_message: the top frame's document at `source` posts the string `text`; answers how many handlers ran.
using FakeMessageFunction = int (*)(int view, wchar_t const* source, wchar_t const* text);

// fake_message_with_files: as fake_message, with `count` Files of the page at these paths as the
// message's additional objects (a null entry is a null of the page); with `from_frame`, a frame's
// document posts it instead, which the runtime hands to that frame's own handlers only.
using FakeMessageWithFilesFunction = int (*)(
    int view, wchar_t const* source, wchar_t const* text, wchar_t const* const* files, int count, int from_frame);

// fake_request: the page requests `uri`. Answers 1 and fills in the answer when a handler put a response, 0
// when no filter matched or no handler answered.
using FakeRequestFunction
    = int (*)(int view, wchar_t const* uri, int* status, char* headers, int headers_size, char* body, int body_size);

// fake_navigate: a top-level navigation to `uri` starts as a page's link would start it; answers 1 when a handler
// cancelled it. Uncancelled, the view shows `uri`.
using FakeNavigateFunction = int (*)(int view, wchar_t const* uri);

// fake_new_window: the page asks for a new window; answers 1 when a handler marked it handled with no window.
using FakeNewWindowFunction = int (*)(int view, wchar_t const* uri);

// fake_permission: a document at `uri` asks for a permission of `kind`, the top one or, with
// `from_frame`, a frame's (a new frame of the page each time); answers the state a handler set.
using FakePermissionFunction = int (*)(int view, wchar_t const* uri, int kind, int from_frame);

// fake_set_source: the top document is now `uri`, with no navigation the program saw.
using FakeSetSourceFunction = int (*)(int view, wchar_t const* uri);

// fake_download: a download starts whose path the runtime would pick is `suggested`; fills `path`
// (UTF-8) with the result file path after the handlers ran and answers 1 when a handler marked it
// handled, plus 2 when one cancelled it.
using FakeDownloadFunction = int (*)(int view, wchar_t const* suggested, char* path, int size);

// fake_download_end: the view's last download ends in `state` (1 interrupted, 2 completed); answers
// how many handlers ran, -1 when the view started none.
using FakeDownloadEndFunction = int (*)(int view, int state);

// fake_set_title: the document's title is now `title`; answers how many handlers ran.
using FakeSetTitleFunction = int (*)(int view, wchar_t const* title);

// fake_close_request: the page calls window.close(); answers how many handlers ran.
using FakeCloseRequestFunction = int (*)(int view);

} // extern "C"
