#pragma once

#include <QWidget>

#include <functional>

namespace orvanta {

class LocaleController;
class SessionState;
class ThemeController;

// The signed-in shell: primary tabs, menu and every page reached from it.
// Calls onSessionChanged after a change of the session that the root must
// see (sign-out, a store without access).
class ShellPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShellPage)

public:
    ShellPage(SessionState& session, ThemeController& theme, LocaleController& locale,
              std::function<void()> onSessionChanged, QWidget* parent = nullptr);

    // The selected primary tab, kept across a rebuild for a language or theme change.
    int currentTab() const { return m_tab; }
    void setCurrentTab(int tab) { m_tab = tab; }

private:
    SessionState& m_session;
    ThemeController& m_theme;
    LocaleController& m_locale;
    std::function<void()> m_onSessionChanged;
    int m_tab = 0;
};

} // namespace orvanta
