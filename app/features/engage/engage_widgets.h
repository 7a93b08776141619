#pragma once

#include "features/engage/engage_models.h"

#include <QFrame>
#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLayout;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

// Small building blocks of the start menu and smart assistant pages.
namespace orvanta::engage {

// The Persian or English text, by the app's language.
QString tr2(const char16_t* fa, const char16_t* en);
// A muted label that wraps.
QLabel* wrapped(QLabel* label);
// "Changes are not saved until you tap Save" in the error colour; hidden until shown.
QLabel* unsavedBanner(QWidget* parent);
// A switch with its title and subtitle; its parent row is what a layout adds.
QCheckBox* switchRow(const QString& title, const QString& subtitle, QWidget* parent);
// A two-line text field that lays out by what is typed in it.
QPlainTextEdit* twoLineField(const QString& placeholder, QWidget* parent, const char* name);
// A tinted card with a lightbulb, a title and a body.
QFrame* howToCard(const QString& title, const QString& body, QWidget* parent);
// A card whose title row opens and closes the body under it (closed at
// first); the title's button takes `toggleName`.
QFrame* expandableSection(const QString& title, const QString& subtitle, QWidget* body, const char* toggleName, QWidget* parent);
// The pack's cards as a DM shows them, in a strip that scrolls sideways.
QWidget* packPreviewStrip(const QList<PackRow>& rows, QWidget* parent);
void clearLayout(QLayout* layout);
// A combo box of named ids showing `current` only when one has that id.
void fillNamedCombo(QComboBox* box, const QList<NamedId>& items, const QString& current);

// A card of a list: title, subtitle and trailing buttons; a click on the
// card (or Enter) activates it.
class RecordCard final : public QFrame
{
    Q_OBJECT
public:
    RecordCard(const QString& title, const QString& subtitle, QWidget* parent = nullptr);
    QHBoxLayout* buttons() const { return m_buttons; }
    void setSelected(bool selected);

signals:
    void activated();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QHBoxLayout* m_buttons;
};
RecordCard* recordCard(const QString& title, const QString& subtitle, QWidget* parent);
QToolButton* addRowButton(RecordCard* card, const QString& icon, const QString& tooltip, std::function<void()> onClick);

// The controls of one story action; it keeps no value of its own: show()
// puts an action in, edited() hands a changed copy out.
class StoryActionEditor final : public QWidget
{
    Q_OBJECT
public:
    explicit StoryActionEditor(bool isReply, QWidget* parent = nullptr);
    void show(const StoryAction& action, const QList<NamedId>& packs, const QList<NamedId>& forms);
    using QWidget::show;

signals:
    void edited(const StoryAction& action);

private:
    void emitEdited();

    bool m_isReply;
    StoryAction m_action;
    QComboBox* m_type;
    QLineEdit* m_text;
    QComboBox* m_pack;
    QComboBox* m_form;
    QWidget* m_keywordsBox;
    QLineEdit* m_keywords;
    QCheckBox* m_follow;
    QWidget* m_followBox;
    QLineEdit* m_followText;
};

} // namespace orvanta::engage
