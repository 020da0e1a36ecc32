#pragma once
// What the interface saves (its exports) goes where the user says: each
// download the page starts opens a save dialog instead of landing in the
// Downloads folder unasked.
#include <webkit2/webkit2.h>

namespace pelmora::shell {

// Turns the page's own blob: links into downloads and asks for each
// download's file with a save dialog over the view's window; cancelling the
// dialog cancels the download. Attach before any other "decide-policy"
// handler of `view`: the first handler that decides ends the emission, and a
// navigation policy that keeps the page on its own addresses would refuse
// blob: ones.
void attach_downloads(WebKitWebView* view);

}  // namespace pelmora::shell
