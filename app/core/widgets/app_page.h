#pragma once

#include "core/async/owned_task.h"
#include "core/page/page_state.h"

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>

class QStackedWidget;

namespace orvanta {

class ApiClient;
class AppBar;
class AppScaffold;
class PageActions;
class RecordListView;

// What shows the records of one store follows the store the api works for:
// `changed` runs once for each change of it, while `widget` is on screen (a
// turn later, so a host that replaces its page for the new store does so
// first) or else when it is shown again. A widget that hides itself while it
// has nothing to show (a card) sets `hidesItself`: it follows while its host
// is on screen.
void followStore(QWidget* widget, const ApiClient& api, std::function<void()> changed, bool hidesItself = false);

// The frame every page stands in: its app bar (with back whenever the page
// was pushed, also while it loads or failed; Escape and Alt+Left go back too),
// and a body that shows what the page state says: the loading view, the error
// view with retry, or the page's content. A page subclasses it, builds its
// content once, loads in load() and redraws in render().
class AppPage : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppPage)

public:
    explicit AppPage(const QString& title = {}, QWidget* parent = nullptr);
    ~AppPage() override;

    PageState& state() const { return *m_state; }
    PageActions& actions() const { return *m_actions; }
    AppScaffold* scaffold() const { return m_scaffold; }
    // Null while the page is embedded (a shell tab under the shell's own bar).
    AppBar* appBar() const;

    void setTitle(const QString& title);
    QString title() const { return m_title; }
    // An embedded page has no app bar of its own.
    void setEmbedded(bool embedded);
    bool isEmbedded() const { return m_embedded; }
    // A list page whose search and filters must stay in reach while it loads
    // or failed shows its content always and draws loading and error in its
    // list (render() runs on every change of the state).
    void setStatesInContent(bool inContent);

    // Loads again with the loading view (retry) or quietly (F5).
    void reload(LoadMode mode = LoadMode::loud);
    // Pops the page when it was pushed; whether it did. The back button,
    // Escape and Alt+Left come here: a page that may not be left yet, or must
    // note something first, overrides it.
    virtual bool goBack();
    // Whether leaving would lose what the user typed: back then asks first.
    // By default, whether a form of the page (an EditSession) has unsaved
    // changes, or a write of the page has an outcome not known yet.
    virtual bool hasUnsavedInput() const;
    // A write of the page (its actions, or those of a part of it) whose
    // outcome is not known yet.
    bool hasUnsettledWrite() const;
    // What the page gives the one who pushed it when the user leaves it
    // (back, or "leave" after the question).
    virtual QVariant popResult() const { return {}; }
    // The question back asks with unsaved input; a page may word it its own way.
    struct LeaveQuestion
    {
        QString title;
        QString text;
        QString leave;
        QString stay; // empty: the dialog's usual cancel
    };
    virtual LeaveQuestion leaveQuestion() const;
    // The question for a page whose last write's outcome is not known: it
    // says so, never that the input is not saved.
    static LeaveQuestion unsettledLeaveQuestion();

    void showSnack(const QString& text);

protected:
    // Opts the page into storeChanged(): see followStore().
    void followStore(const ApiClient& api);
    // The store changed since the page last showed one: it starts over.
    virtual void storeChanged() {}

    // Fetches what the page shows, usually through state().load(); the
    // default has nothing to fetch and shows the content.
    virtual OwnedTask<> load(LoadMode mode);
    // Redraws what depends on the state and the records; called after every
    // change of the state while the content is shown.
    virtual void render() {}
    // Opens a record of the page's list on a page of its own (made only when
    // there is a navigator to push it on) and, back from it, loads again
    // quietly. The record worked on usually moves (a new message lifts it):
    // it stays in view, and when it left the list the list starts at its top.
    OwnedTask<> openFromList(RecordListView* list, qint64 id, std::function<QWidget*()> makePage);

    // The widget shown while the state has content (owned by the page).
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }

    void showEvent(QShowEvent* event) override;
    bool focusNextPrevChild(bool next) override;

    // Whether a line or text field under `root` holds text the user typed
    // (text set by the program clears a field's undo history).
    static bool hasTypedText(const QWidget* root);

private:
    // Escape and Alt+Left: what is open over the page first, then goBack().
    void backKey();
    void applyState();
    OwnedTask<> confirmLeave();
    void updateBackButton();
    void ensureAppBar();

    QString m_title;
    bool m_embedded = false;
    bool m_statesInContent = false;
    // The back button is the page's own route back (not one its host added).
    bool m_backIsNavigation = false;
    bool m_askingToLeave = false;
    PageState* m_state;
    PageActions* m_actions;
    AppScaffold* m_scaffold;
    QStackedWidget* m_stack;
    QWidget* m_loadingView;
    QPointer<QWidget> m_errorView;
    QPointer<QWidget> m_content;
};

} // namespace orvanta
