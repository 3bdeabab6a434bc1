// forms/preferences_form.h: the logic of the preferences window: its pages, the control that
// shows each program-wide preference, which controls are enabled, and Accept, which checks
// every field first and then writes back only what the user changed.
//
// The window is built from one table (Controls): each row names the preference, its page and
// group, its caption and kind, the range of a number, the choices of a list and the control
// that enables it. The Qt window lays the rows out and passes the user's input back through
// SetChecked, SetText and SetChoice.
//
//   TPreferencesForm form(session.Settings(), ViewStyles(stylesFolder));
//   form.SetChecked(TPreference::ProxyUse, true);
//   form.SetText(TPreference::ProxyServer, "proxy.example");
//   TConfiguration settings = session.Settings();
//   if (auto error = form.Accept(settings)) { show error->Message on error->Page }
#pragma once

#include "settings/configuration.h"

#include <optional>
#include <string>
#include <vector>

namespace qs {

enum class TPreferenceControlKind {
  Check,    // a check box (Bool)
  Number,   // a whole number typed into a field, within Min and Max (Int, or Text for ports)
  Text,     // a line of text
  Password, // a line of text shown as dots
  Choice,   // a list of Choices; the value is the index (Int)
  Font,     // a font family name
  Folder,   // a folder, with a button that picks one
  File,     // a file, with a button that picks one
  Style,    // a view style file of the styles folder (Text holds the file name)
  Bits,     // one check box per entry of Choices; the value is the mask (Int)
  Colour,   // a colour (Int, 0x00BBGGRR, or 0xFF0000nn for desktop colour nn)
};

// TPreferenceControl is one row of the window's table.
struct TPreferenceControl {
  TPreference Id;
  const char* Page;
  const char* Group;
  const char* Caption; // the label (a check box's own text)
  TPreferenceControlKind Kind;
  // Number: the range shown (and refused outside it), Unit after the field, and Scale, the
  // stored value per shown unit (milliseconds shown as seconds: 1000).
  int32_t Min = 0;
  int32_t Max = 0;
  const char* Unit = nullptr;
  int32_t Scale = 1;
  // Choice, Bits: the entries.
  std::vector<std::string> Choices;
  // Inverted: the check box shows the opposite of the stored value ("Load channel icons"
  // for DoNotDownloadFavicon).
  bool Inverted = false;
  // EnabledBy: the control is enabled while that control is enabled and has the value
  // EnabledWhen (checked is 1, a choice its index).
  std::optional<TPreference> EnabledBy;
  int32_t EnabledWhen = 1;
  // Required: the message when the field is empty while it is enabled.
  const char* Required = nullptr;
  // Inline: shown on the same row as the control before it.
  bool Inline = false;
  // Hint: a tool tip.
  const char* Hint = nullptr;
};

// TPreferencesError is a refused field: the page to show, the field that gets the focus and
// the message.
struct TPreferencesError {
  TPreference Field;
  std::string Page;
  std::string Message;
};

class TPreferencesForm {
public:
  // The pages, in the order of the category list.
  static constexpr const char* kGeneralPage = "General";
  static constexpr const char* kReadingPage = "Reading";
  static constexpr const char* kAppearancePage = "Appearance";
  static constexpr const char* kUpdatesPage = "Updates";
  static constexpr const char* kConnectionPage = "Connection";
  static constexpr const char* kProxyPage = "Proxy";
  static constexpr const char* kBrowserPage = "Browser";
  static constexpr const char* kNotificationsPage = "Notifications";
  static constexpr const char* kTickerPage = "Ticker";
  static constexpr const char* kDownloadsPage = "Downloads";
  static constexpr const char* kPodcastsPage = "Podcasts";
  static constexpr const char* kConfirmationsPage = "Confirmations";
  static constexpr const char* kUserPage = "User Info";
  static const std::vector<std::string>& Pages();

  // Controls is the table, page by page, each page's rows in their order.
  static const std::vector<TPreferenceControl>& Controls();
  static const TPreferenceControl& Control(TPreference id);
  static bool Shows(TPreference id);

  // Shows every preference of `settings`; `styles` are the view style files offered.
  TPreferencesForm(const TConfiguration& settings, std::vector<std::string> styles);

  const std::vector<std::string>& Styles() const { return fStyles; }

  // What a control shows: Checked for Check, Text for Number, Text, Password, Font, Folder,
  // File and Style, Choice for Choice (-1: none), Bits (the mask) and Colour (the colour).
  bool Checked(TPreference id) const;
  const std::string& Text(TPreference id) const;
  int32_t Choice(TPreference id) const;
  void SetChecked(TPreference id, bool checked);
  void SetText(TPreference id, std::string text);
  void SetChoice(TPreference id, int32_t choice);
  // StyleIndex is the shown style's entry of Styles (-1 when the stored name is none of
  // them); SetStyleIndex chooses one.
  int32_t StyleIndex() const;
  void SetStyleIndex(int32_t index);

  bool Enabled(TPreference id) const;
  // DefaultColour is the colour a Colour control goes back to ("Default").
  static int32_t DefaultColour(TPreference id);

  // Accept checks every field and, when all are sound, writes into `settings` what the user
  // changed: a control left as it was shown keeps the stored value as it is (also where the
  // field shows it rounded). A disabled field is not checked, and is written only when
  // sound. When a field is refused nothing is written.
  std::optional<TPreferencesError> Accept(TConfiguration& settings) const;

private:
  struct TState {
    bool Checked = false;
    std::string Text;
    int32_t Choice = -1;
    bool operator==(const TState&) const = default;
  };
  const TState& State(TPreference id) const { return fStates[static_cast<size_t>(id)]; }
  TState& State(TPreference id) { return fStates[static_cast<size_t>(id)]; }
  int32_t Value(TPreference id) const;
  std::optional<TPreferencesError> Check(const TPreferenceControl& control,
                                         TPreferenceValue& value) const;

  std::vector<std::string> fStyles;
  std::vector<TState> fStates; // one per preference, indexed by TPreference
  std::vector<TState> fShown;  // what the controls showed when the window opened
};

} // namespace qs
