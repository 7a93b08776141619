#pragma once

#include "core/l10n/app_localizations.h"
#include "core/theme/app_theme.h"

#include <QMargins>
#include <QObject>
#include <QPointer>

class QWidget;

namespace orvanta {

class Navigator;
class SessionState;
class SnackBarHost;

// What the root window owns and its widgets reach: the theme's colours, the
// current texts, the page padding, the navigator, the snack bars and the session.
class AppContext final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppContext)

public:
    explicit AppContext(QObject* parent = nullptr);
    ~AppContext() override;

    // Makes the context the one of every widget under root. A context without
    // a parent becomes the root's child.
    static void install(QWidget* root, AppContext* context);
    // The context of the nearest root above the widget (dialogs and sheets
    // reach their page's root through their parent).
    static AppContext* find(const QWidget* widget);
    // As find; a widget not (yet) under a root gets the context installed
    // last, and without any a default one (light theme, no navigator, no session).
    static AppContext& of(const QWidget* widget);

    QWidget* root() const { return m_root; }

    const AppThemeData& theme() const { return m_theme; }
    void setTheme(const AppThemeData& theme) { m_theme = theme; }
    const AppColors& colors() const { return m_theme.colors; }

    const AppLocalizations& l10n() const { return AppLocalizations::current(); }
    bool isFa() const { return l10n().isFa(); }
    QMargins pagePadding(const QWidget* widget) const;

    Navigator* navigator() const;
    void setNavigator(Navigator* navigator);

    // The root's snack bars, made on first use when the root set none.
    SnackBarHost* snackBars();
    void setSnackBars(SnackBarHost* host);

    SessionState* session() const { return m_session; }
    void setSession(SessionState* session) { m_session = session; }

    // The root calls it after a language or theme change has been applied.
    void notifyAppearanceChanged() { emit appearanceChanged(); }

signals:
    // The language or the theme changed: pages that stay open (pushed over
    // the home) redraw what they built with the old texts, digits or colours.
    void appearanceChanged();

private:
    QPointer<QWidget> m_root;
    AppThemeData m_theme;
    QPointer<Navigator> m_navigator;
    QPointer<SnackBarHost> m_snackBars;
    SessionState* m_session = nullptr;
};

} // namespace orvanta
