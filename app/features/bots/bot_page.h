#pragma once

#include "core/bots/bot_section.h"
#include "core/widgets/app_page.h"
#include "core/widgets/edit_session.h"

#include <QList>
#include <QPointer>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace orvanta {
class SessionState;
}

namespace orvanta::bots {

// The frame of every bot settings page: one bot (Telegram, or Bale's own
// settings), one form on an edit session, the app bar's "ذخیره" and the
// page's other save buttons, which follow the form: enabled only once the
// section loaded and while nothing is written, "در حال ذخیره…" while a save
// runs. A page that failed to load, or whose answer lacked its section,
// offers no save; a section never saved shows its defaults under a note.
class BotPage : public AppPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BotPage)

public:
    BotPage(SessionState& session, bool bale, const QString& title, const QString& objectName);
    ~BotPage() override;

    bool isBale() const { return m_bale; }
    EditSession& form() const { return *m_form; }
    QPushButton* appBarSave() const { return m_appBarSave; }
    // Starts a save of the form (one at a time; asked for while one runs, one
    // more follows with the values then).
    void save();

protected:
    SessionState& session() const { return m_session; }
    BotSection section(const QString& key) const { return BotSection(m_bale, key); }
    // The page's content under the note that a section never saved starts
    // from the defaults (hides AppPage::setContent for every bot page).
    void setContent(QWidget* content);
    virtual EditSession::Save saveRequest() = 0;

    // A filled save button of the page; its label reads "در حال ذخیره…" while
    // a save runs.
    QPushButton* addSaveButton(const QString& label, QWidget* parent = nullptr);
    // The save button that ends a form, at its trailing edge.
    QPushButton* addClosingSaveButton(QVBoxLayout* layout, QWidget* parent, const QString& label = QStringLiteral("ذخیره تنظیمات"));
    // A bar under the page with a save button, for compact widths (the page
    // shows it when it lays out).
    QWidget* addCompactSaveBar(const QString& objectName);
    // Disabled while the page writes.
    void guard(QWidget* control);
    // The success text of the bot pages, Persian in either language.
    static QString savedText();

private:
    void refreshSaveButtons();

    SessionState& m_session;
    bool m_bale;
    EditSession* m_form;
    QPushButton* m_appBarSave;
    struct Labelled
    {
        QPointer<QPushButton> button;
        QString label;
    };
    QList<Labelled> m_saveButtons;
};

// Pieces the bot pages are built of; their texts are Persian in either
// language and follow the app's direction.
namespace form_ui {

QLabel* heading(const QString& text, QWidget* parent = nullptr);
QLabel* muted(const QString& text, QWidget* parent = nullptr);

// A switch with an optional muted line under it.
struct SwitchRow
{
    QWidget* widget;
    QCheckBox* check;
    QLabel* line; // hidden while empty
};
SwitchRow switchRow(const QString& title, const QString& line, const QString& objectName, QWidget* parent = nullptr);
void setLine(const SwitchRow& row, const QString& line);

// A captioned input with an optional note under it. The input sits directly
// in the block's own column, so a refusal of its key shows under it.
struct LineField
{
    QWidget* widget;
    QLineEdit* edit;
};
struct FieldOptions
{
    QString hint;
    QString note;
    bool leftToRight = false;
    int maxLength = 0;
};
LineField lineField(const QString& caption, const QString& objectName, FieldOptions options = {}, QWidget* parent = nullptr);

struct TextField
{
    QWidget* widget;
    QPlainTextEdit* edit;
};
// A multi-line field `lines` high.
TextField textField(const QString& caption, const QString& objectName, int lines, FieldOptions options = {},
                    QWidget* parent = nullptr);

struct ComboField
{
    QWidget* widget;
    QComboBox* box;
};
ComboField comboField(const QString& caption, const QString& objectName, QWidget* parent = nullptr);

// The button styles a bot offers ("" is the default look), and a stored one
// outside them as it is, so it stays chosen and is sent back unchanged.
void fillButtonStyles(QComboBox* box, const QString& current);
// The chosen style: null for the default look.
Json chosenStyle(const QComboBox* box);

// A card: its title, a muted subtitle under it when given, then the content.
struct Card
{
    QWidget* widget;
    QVBoxLayout* content;
};
Card card(const QString& title, const QString& subtitle, const QString& objectName, QWidget* parent = nullptr);

// A row that opens another page: an icon, a title with a muted subtitle
// under it, and a chevron.
QPushButton* linkRow(const QString& icon, const QString& title, const QString& subtitle, const QString& objectName,
                     QWidget* parent = nullptr);

// The scrolling body of a page: the column inside a frame at most 1280 wide
// with the page margins of the window's width class (`bottom` extra room
// under it on compact widths, for a bottom bar or a floating button).
QWidget* scrollingBody(QWidget* column, const QString& objectName, int compactBottom = 0);

// Brings a card just added into view and puts the cursor in its field, once
// the layout has placed it (an added card lands below the fold).
void revealAdded(QWidget* card, QWidget* focus);

} // namespace form_ui

} // namespace orvanta::bots
