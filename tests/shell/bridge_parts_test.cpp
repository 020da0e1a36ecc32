// The parts of the desktop bridge that need no display: page messages and
// answer scripts, the address policy of the opener, the web data folders,
// the embedded assets, tokens and the menu data.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>

#include "shell/app_scheme.hpp"
#include "shell/assets.hpp"
#include "shell/bridge.hpp"
#include "shell/desktop_paths.hpp"
#include "shell/event_hub.hpp"
#include "shell/menu_layout.hpp"
#include "shell/mime_types.hpp"
#include "shell/page_messages.hpp"
#include "shell/token.hpp"
#include "shell/url_policy.hpp"
#include "support/fixtures.hpp"

namespace pelmora::shell {
namespace {

using test::ScopedEnv;

// The id, command and arguments are taken as sent, and no problem is set for a well-formed call.
TEST(PageMessages, WellFormedCallsKeepIdCommandAndArguments) {
    auto m = parse_page_message(R"({"id": 7, "cmd": "format_size", "args": {"bytes": 10}})");
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->call.id, 7);
    EXPECT_EQ(m->call.cmd, "format_size");
    EXPECT_EQ(m->call.args, (Json{{"bytes", 10}}));
    EXPECT_TRUE(m->problem.empty());

    // A missing "args" and an explicit null both become an empty object, so commands always
    // receive an object.
    for (const char* text : {R"({"id": 1, "cmd": "is_dev_mode"})", R"({"id": 1, "cmd": "is_dev_mode", "args": null})"}) {
        auto bare = parse_page_message(text);
        ASSERT_TRUE(bare.has_value()) << text;
        EXPECT_EQ(bare->call.args, Json::object()) << text;
        EXPECT_TRUE(bare->problem.empty()) << text;
    }
}

// Without a numeric id an answer cannot be routed, so no message is produced. This covers empty
// text, non-JSON, an array, a missing id and the string id "7".
TEST(PageMessages, MessagesWithoutNumericIdCannotBeAnswered) {
    for (const char* text : {"", "not json", "[1]", R"({"cmd": "x"})", R"({"id": "7", "cmd": "x"})"}) {
        EXPECT_FALSE(parse_page_message(text).has_value()) << text;
    }
    // 60000 nested brackets are refused with an error about nesting, not returned as a message.
    std::string deep = R"({"id": 1, "cmd": "delete_files", "args": {"paths": )" + std::string(60000, '[') +
                       std::string(60000, ']') + "}}";
    auto refused = parse_page_message(deep);
    ASSERT_FALSE(refused.has_value());
    EXPECT_NE(refused.error().find("nested deeper"), std::string::npos);
}

// When the id is readable but "cmd" is missing or not a string, or "args" is an array or a string,
// a message still comes back. It carries id 3 and a non-empty problem, so the caller can answer
// that id with an error.
TEST(PageMessages, BadFieldsWithAnIdAreAnsweredWithAnError) {
    for (const char* text : {R"({"id": 3})", R"({"id": 3, "cmd": 5})", R"({"id": 3, "cmd": "x", "args": [1]})",
                             R"({"id": 3, "cmd": "x", "args": "a"})"}) {
        auto m = parse_page_message(text);
        ASSERT_TRUE(m.has_value()) << text;
        EXPECT_EQ(m->call.id, 3) << text;
        EXPECT_FALSE(m->problem.empty()) << text;
    }
}

// Each script calls the page function only through `&&`, so nothing runs when the page has not
// defined it. The flag is true for a value and false for an error text.
TEST(PageScripts, AnswersAndEventsAreCallsWithJsonValues) {
    EXPECT_EQ(resolve_script(Json(4), Reply(Json{{"a", 1}})),
              R"(window.__pelmoraResolve&&window.__pelmoraResolve(4,true,{"a":1});)");
    EXPECT_EQ(resolve_script(Json(5), Reply(fail("No such file"))),
              R"(window.__pelmoraResolve&&window.__pelmoraResolve(5,false,"No such file");)");
    EXPECT_EQ(emit_script("show-settings", nullptr),
              R"(window.__pelmoraEmit&&window.__pelmoraEmit("show-settings",null);)");
}

TEST(PageScripts, TextFromTheDiskCannotBreakOutOfTheScript) {
    // File names can hold quotes, script end tags, line separators and bytes
    // that are not UTF-8.
    std::string hostile = "a\"b');alert(1);//\n</script>\u2028\xff";
    // The hostile name travels inside an ordinary answer value, the same way a file name from a
    // scan would.
    std::string script = resolve_script(Json(1), Reply(Json{{"name", hostile}}));
    // Every byte must be printable ASCII, 0x20 to 0x7e. The newline, U+2028 and the 0xff byte must
    // therefore all appear as escapes, never raw.
    EXPECT_TRUE(std::all_of(script.begin(), script.end(), [](char c) {
        return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7f;
    })) << script;
    std::string prefix = "window.__pelmoraResolve&&window.__pelmoraResolve(1,true,";
    ASSERT_TRUE(script.starts_with(prefix));
    // The value is the text between the prefix and the closing ");", which is two characters.
    std::string value = script.substr(prefix.size(), script.size() - prefix.size() - 2);
    Json back = Json::parse(value);
    // The byte that is not UTF-8 comes back as U+FFFD, the rest unchanged.
    EXPECT_EQ(back["name"], "a\"b');alert(1);//\n</script>\u2028\uFFFD");

    // The event name is JSON-encoded as well. The quote in it becomes \" so the name cannot end
    // the string early.
    std::string event = emit_script("x\");alert(1);//", Json("y"));
    EXPECT_EQ(event, R"(window.__pelmoraEmit&&window.__pelmoraEmit("x\");alert(1);//","y");)");
}

// Only http, https and mailto addresses with something after the scheme open, and the scheme
// matches in any case. Bare schemes, other schemes, plain paths, option-like text, spaces and
// newlines are refused.
TEST(UrlPolicy, OnlyWebAndMailAddressesOpen) {
    struct Case {
        const char* url;
        bool open;
    };
    for (auto [url, open] : std::vector<Case>{
             {"https://pelmora.app/", true},
             {"http://example.com/a?b=c#d", true},
             {"HTTPS://EXAMPLE.COM", true},
             {"mailto:support@example.com", true},
             {"https://", false},
             {"mailto:", false},
             {"file:///etc/passwd", false},
             {"javascript:alert(1)", false},
             {"data:text/html,hi", false},
             {"pelmora://app/index.html", false},
             {"ftp://example.com", false},
             {"/usr/bin/xterm", false},
             {"-e", false},
             {"https://example.com/a b", false},
             {"https://example.com/\n--version", false},
             {"", false},
         }) {
        EXPECT_EQ(is_openable_url(url), open) << url;
    }
}

// Set absolute XDG variables place both folders under them. Otherwise the folders fall back to
// HOME/.local/share and HOME/.cache.
TEST(DesktopPaths, FollowXdgRulesWithHomeFallback) {
    ScopedEnv home("HOME", "/home/ada");
    {
        ScopedEnv data("XDG_DATA_HOME", "/data/ada");
        ScopedEnv cache("XDG_CACHE_HOME", "/cache/ada");
        EXPECT_EQ(web_data_dir(), std::filesystem::path("/data/ada/pelmora"));
        EXPECT_EQ(web_cache_dir(), std::filesystem::path("/cache/ada/pelmora"));
    }
    // The three unusable values are unset (an empty optional), empty, and relative. Each must fall
    // back to HOME.
    for (std::optional<std::string> unusable : {std::optional<std::string>(), std::optional<std::string>(""),
                                                std::optional<std::string>("relative/dir")}) {
        ScopedEnv data("XDG_DATA_HOME", unusable);
        ScopedEnv cache("XDG_CACHE_HOME", unusable);
        EXPECT_EQ(web_data_dir(), std::filesystem::path("/home/ada/.local/share/pelmora"));
        EXPECT_EQ(web_cache_dir(), std::filesystem::path("/home/ada/.cache/pelmora"));
    }
}

// "/" and "" both resolve to the index, and a query string is ignored. An unknown path gives null.
TEST(EmbeddedAssets, IndexIsServedForTheRootAndEveryAssetHasItsType) {
    const Asset* index = find_asset("/");
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->path, "/index.html");
    EXPECT_EQ(index->mime, "text/html; charset=utf-8");
    EXPECT_EQ(find_asset("/index.html?x=1"), index);
    EXPECT_EQ(find_asset(""), index);
    EXPECT_EQ(find_asset("/no/such/file.js"), nullptr);
    // In a build without the interface, the index holds a placeholder page instead.
    if (interface_missing()) {
        EXPECT_NE(index->bytes.find("The interface was not built"), std::string_view::npos);
    }
    // Every embedded asset path starts with "/", has the type mime_type_for gives it, and appears
    // only once.
    std::set<std::string_view> paths;
    for (const Asset& a : embedded_assets()) {
        EXPECT_TRUE(a.path.starts_with("/")) << a.path;
        EXPECT_EQ(a.mime, mime_type_for(a.path)) << a.path;
        EXPECT_TRUE(paths.insert(a.path).second) << "twice: " << a.path;
    }
}

// The type comes from the extension in any letter case. "/v1.2/readme" shows that a dot in a
// folder name is not taken as an extension.
TEST(MimeTypes, ByExtensionInAnyCase) {
    EXPECT_EQ(mime_type_for("/assets/index-1a.js"), "text/javascript; charset=utf-8");
    EXPECT_EQ(mime_type_for("/assets/OUTFIT.WOFF2"), "font/woff2");
    EXPECT_EQ(mime_type_for("/logo.svg"), "image/svg+xml");
    EXPECT_EQ(mime_type_for("/LICENSE"), kDefaultMimeType);
    EXPECT_EQ(mime_type_for("/v1.2/readme"), kDefaultMimeType);
}

// Only the app scheme with host "app" counts. The same text later in another URL does not.
TEST(AppScheme, OnlyTheInterfacesOwnAddresses) {
    EXPECT_TRUE(is_app_url("pelmora://app/index.html"));
    EXPECT_TRUE(is_app_url("pelmora://app/assets/x.js"));
    EXPECT_FALSE(is_app_url("pelmora://other/index.html"));
    EXPECT_FALSE(is_app_url("https://pelmora://app/"));
}

// Tokens are 64 lowercase hex characters, and two calls give different tokens. tokens_equal
// compares whole strings, so a 63-character prefix and the empty string both compare unequal.
TEST(Token, RandomHexAndComparedWhole) {
    auto a = random_token();
    auto b = random_token();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->size(), 64u);
    EXPECT_TRUE(std::all_of(a->begin(), a->end(), [](char c) { return std::isxdigit(c) && !std::isupper(c); }));
    EXPECT_NE(*a, *b);
    EXPECT_TRUE(tokens_equal(*a, *a));
    EXPECT_FALSE(tokens_equal(*a, *b));
    EXPECT_FALSE(tokens_equal(*a, a->substr(0, 63)));
    EXPECT_FALSE(tokens_equal(*a, ""));
}

// Walks the whole menu bar once, collecting titles and finding the settings and updates entries by
// id. It also checks that no accelerator owned by one entry is owned by another.
TEST(MenuDef, SettingsHasCtrlCommaAndUpdatesTheirIdentifier) {
    std::vector<std::string_view> titles;
    const MenuEntry* settings = nullptr;
    const MenuEntry* updates = nullptr;
    std::set<std::string> owned_shortcuts;
    for (const MenuDef& menu : menu_bar_layout()) {
        titles.push_back(menu.title);
        for (const MenuEntry& e : menu.entries) {
            if (e.id == kSettingsId) settings = &e;
            if (e.id == kCheckForUpdatesId) updates = &e;
            // Only accelerators marked as owned must be unique, so entries without ownership may
            // show the same shortcut.
            if (!e.accelerator.empty() && e.owns_accelerator) {
                EXPECT_TRUE(owned_shortcuts.insert(std::string(e.accelerator)).second) << e.accelerator;
            }
        }
    }
    EXPECT_EQ(titles, (std::vector<std::string_view>{"Pelmora", "Edit", "View", "Window"}));
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->label, "Settings...");
    EXPECT_EQ(settings->accelerator, "<Control>comma");
    ASSERT_NE(updates, nullptr);
    EXPECT_EQ(updates->label, "Check for Updates...");
    EXPECT_TRUE(updates->accelerator.empty());
}

// A subscriber that never reads gets kMaxQueued + 5 events. The 5 oldest (n = 0 to 4) are dropped,
// so the first one read is n = 5.
TEST(EventHub, AStalledStreamKeepsOnlyTheNewestEvents) {
    EventHub hub;
    auto stalled = hub.subscribe();
    for (size_t i = 0; i < EventHub::kMaxQueued + 5; ++i) hub.publish("scan_progress", Json{{"n", i}});
    auto first = stalled->next(std::chrono::milliseconds(0));
    ASSERT_TRUE(first.has_value());
    // Events come out in event-stream form: an "event:" line, a "data:" line with compact JSON,
    // and a blank line.
    EXPECT_EQ(*first, "event: scan_progress\ndata: {\"n\":5}\n\n");

    // After unsubscribe, later events are not queued. The kMaxQueued - 1 events left are those
    // queued before it, less the one already read.
    hub.unsubscribe(stalled);
    hub.publish("show-settings", nullptr);
    size_t left = 0;
    while (stalled->next(std::chrono::milliseconds(0))) ++left;
    EXPECT_EQ(left, EventHub::kMaxQueued - 1);

    auto open = hub.subscribe();
    // close_all must wake a waiting next() with no value, mark the subscriber closed and leave no
    // subscribers.
    hub.close_all();
    EXPECT_FALSE(open->next(std::chrono::seconds(5)).has_value());
    EXPECT_TRUE(open->closed());
    EXPECT_EQ(hub.subscriber_count(), 0u);
}

// Calls answered before the registry: also checked without HTTP, since the
// window sends its calls the same way.
TEST(Bridge, ShellCallsUnknownNamesAndSyncCommandsOnTheGivenExecutor) {
    // Four calls go through dispatch_call, each answered once through the reply callback. Only
    // format_size, a registry command, runs on the given executor, so sync_jobs ends at 1.
    std::vector<Reply> replies;
    int drags = 0;
    int sync_jobs = 0;
    ShellHooks hooks;
    hooks.start_dragging = [&] { ++drags; };
    // The executor runs each job inline and counts it, so the replies are already present when
    // dispatch_call returns.
    SyncExecutor run_sync = [&](std::function<void()> job) {
        ++sync_jobs;
        job();
    };
    auto call = [&](std::string_view cmd, const Json& args) {
        dispatch_call(cmd, args, CallContext{[](const std::string&, const Json&) {}}, hooks,
                      [&](Reply r) { replies.push_back(std::move(r)); }, run_sync);
    };
    call("plugin:window|start_dragging", Json::object());
    call("plugin:app|version", Json::object());
    // Command names match case-sensitively: "Plugin:" with a capital P is answered as an unknown
    // command.
    call("Plugin:app|version", Json::object());
    call("format_size", Json{{"bytes", 1}});
    ASSERT_EQ(replies.size(), 4u);
    EXPECT_EQ(drags, 1);
    EXPECT_EQ(*replies[0], nullptr);
    EXPECT_EQ(*replies[1], "1.1.0");
    EXPECT_EQ(replies[2].error(), "command Plugin:app|version not found");
    EXPECT_TRUE(replies[3].has_value());
    EXPECT_EQ(sync_jobs, 1);
}

// The hook receives the boolean. A non-boolean or missing "dark" is refused with an error naming
// the argument. Without a hook, the call is answered with null and has no effect.
TEST(Bridge, SetThemeHandsTheChoiceToTheWindowAndRefusesAnythingButABoolean) {
    std::vector<Reply> replies;
    std::vector<bool> themes;
    ShellHooks hooks;
    hooks.set_dark_theme = [&](bool dark) { themes.push_back(dark); };
    auto call = [&](const ShellHooks& with, const Json& args) {
        dispatch_call("plugin:window|set_theme", args, CallContext{[](const std::string&, const Json&) {}}, with,
                      [&](Reply r) { replies.push_back(std::move(r)); }, [](std::function<void()> job) { job(); });
    };
    call(hooks, Json{{"dark", true}});
    call(hooks, Json{{"dark", false}});
    call(hooks, Json{{"dark", "yes"}});
    call(hooks, Json::object());
    call(ShellHooks{}, Json{{"dark", true}});  // browser mode: nothing to theme
    ASSERT_EQ(replies.size(), 5u);
    EXPECT_EQ(themes, (std::vector<bool>{true, false}));
    EXPECT_EQ(*replies[0], nullptr);
    // The string "yes" is refused, and the hook never sees it, as `themes` holds only the two
    // booleans.
    EXPECT_FALSE(replies[2].has_value());
    EXPECT_EQ(replies[3].error(), "invalid args `dark` for command plugin:window|set_theme: expected a boolean");
    EXPECT_EQ(*replies[4], nullptr);
}

// The hook gets the title and a Responder, and whatever it responds becomes the reply: a path, or
// null when cancelled. A call without a title never reaches the hook. Without a hook, the answer
// tells the user to type the path.
TEST(Bridge, ChooseFolderAsksTheWindowWithItsTitleAndIsRefusedInBrowserMode) {
    std::vector<Reply> replies;
    std::vector<std::string> titles;
    std::optional<Json> picked;  // what the window's dialog answers
    ShellHooks window;
    // The hook answers synchronously with the current `picked`, so each call's reply follows from
    // the value set just before it.
    window.choose_folder = [&](const std::string& title, Responder respond) {
        titles.push_back(title);
        respond(*picked);
    };
    auto call = [&](const ShellHooks& with, const Json& args) {
        dispatch_call(
            "plugin:window|choose_folder", args, CallContext{[](const std::string&, const Json&) {}}, with,
            [&](Reply r) { replies.push_back(std::move(r)); }, [](std::function<void()> job) { job(); });
    };
    picked = Json("/home/ann/Projects/archive");
    call(window, Json{{"title", "Choose an Excluded Folder"}});
    picked = Json(nullptr);
    call(window, Json{{"title", "Choose a Reference Folder"}});
    call(window, Json::object());
    call(ShellHooks{}, Json{{"title", "Choose an Excluded Folder"}});
    ASSERT_EQ(replies.size(), 4u);
    EXPECT_EQ(*replies[0], "/home/ann/Projects/archive");
    EXPECT_EQ(*replies[1], nullptr);  // cancelled
    EXPECT_EQ(titles, (std::vector<std::string>{"Choose an Excluded Folder", "Choose a Reference Folder"}));
    EXPECT_NE(replies[2].error().find("invalid args `title`"), std::string::npos) << replies[2].error();
    EXPECT_EQ(replies[3].error(),
              "Folders can be chosen in a dialog only in the desktop window; type the folder's path");
}

}  // namespace
}  // namespace pelmora::shell
