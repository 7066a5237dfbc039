// Every text the program shows of its own, one row a message with a column
// a language. A place that words a message its own way has a row of its own.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "base/languages.h"

namespace vyre {

// "{}" in a text marks where a value goes (an application name, a site).
enum class TextId {
    // The application menu.
    About,
    Services,
    HideApp,
    HideOthers,
    ShowAll,
    QuitApp,
    File,
    NewWindow,
    CloseWindow,
    Print,
    ClearCache,
    Edit,
    Undo,
    Redo,
    Cut,
    Copy,
    Paste,
    PasteAndMatchStyle,
    SelectAll,
    Find,
    FindNext,
    FindPrevious,
    CopyUrl,
    View,
    Reload,
    ZoomIn,
    ZoomOut,
    ActualSize,
    ToggleFullScreen,
    ToggleDeveloperTools,
    Navigation,
    Back,
    Forward,  // also the title bar's forward button
    GoHome,
    OpenUrl,
    Extensions,
    ExtensionOptions,  // after an extension's name: its options page
    Window,
    Minimize,
    Zoom,
    AlwaysOnTop,  // also the tray's
    Help,
    BuiltWith,

    // Buttons many dialogs share.
    Ok,
    Cancel,
    Continue,

    // The clear-cache question.
    ClearCacheTitle,
    ClearCacheText,
    ClearCacheConfirm,

    // The dialog that opens a pasted address.
    OpenUrlTitle,
    OpenUrlExplanation,
    OpenUrlOpen,

    // The tray (besides New Window and Always on Top).
    Hide,
    Show,
    Quit,

    // The title bar's back button, worded apart from the menu's Back.
    BackButton,

    // A page's alert, confirm and prompt.
    StopDialogs,
    OtherFrameSays,    // {} is the frame's origin
    UnknownFrameSays,

    // The passkey dialogs; {} is the site, the consent's first {} the program.
    PasskeyExists,
    NoPasskey,
    NoPasskeyDetail,
    PasskeySignIn,
    PasskeyConsent,    // {} is trying to {reason}
    PasskeySaveReason,
    PasskeySignInReason,

    // A server's sign-in dialog, English only.
    ServerSignIn,           // {} is the host
    ServerSignInAgain,
    ServerWrongPassword,
    ServerCredentialsFor,   // {} is the realm
    ServerCredentials,
    SignIn,
    Username,
    Password,

    // Download toasts: English and simplified Chinese only.
    DownloadStart,
    DownloadSaved,
    DownloadSavedReveal,
    DownloadFailed,
    DownloadSaveFailed,

    Count  // keep last
};

inline constexpr std::size_t kTextCount = static_cast<std::size_t>(TextId::Count);

// The text in `language`; a language the row has no text in, and a value
// outside UiLanguage, read English.
std::string_view ui_text(TextId id, UiLanguage language);

// The text with each "{}" replaced by the next of `values`. Values go in
// verbatim; a "{}" past the last value stays.
std::string ui_text(TextId id, UiLanguage language, std::initializer_list<std::string_view> values);

}  // namespace vyre
