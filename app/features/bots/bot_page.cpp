/*
 * Gives the bot settings pages their shared frame and the form pieces they are built of. A page
 * puts its widgets in through setContent and describes its write in saveRequest; every save button
 * leads to save(), which runs that request on the edit session. Signals from the session, the
 * page's actions and the page state all end in refreshSaveButtons, which sets each button anew
 * from the current state. The form_ui functions keep no state and return the widgets a page has to
 * reach later.
 */
#include "features/bots/bot_page.h"

#include "core/async/launch.h"
#include "core/widgets/app_context.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/app_content_frame.h"
#include "core/widgets/app_scaffold.h"
#include "core/widgets/app_spacing.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/page_scroll_area.h"
#include "core/widgets/reveal.h"
#include "core/widgets/text_direction.h"
#include "core/widgets/ui.h"
#include "core/widgets/width_class_watcher.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace orvanta::bots {

namespace {

const QString savingLabel = QStringLiteral("در حال ذخیره…");

} // namespace

BotPage::BotPage(SessionState& session, bool bale, const QString& title, const QString& objectName)
    : AppPage(title)
    , m_session(session)
    , m_bale(bale)
    , m_form(new EditSession(this))
    , m_appBarSave(ui::button(QStringLiteral("ذخیره"), ui::ButtonKind::text))
{
    setObjectName(objectName);
    m_appBarSave->setObjectName(QStringLiteral("appBarSave"));
    connect(m_appBarSave, &QPushButton::clicked, this, [this] { save(); });
    if (AppBar* bar = appBar())
        bar->addActionWidget(m_appBarSave);
    // The app bar's button joins the same list as the page's own, so one loop enables and disables
    // them all.
    m_saveButtons.append({m_appBarSave, m_appBarSave->text()});

    // These three signals cover what a save depends on: the form itself, other writes of the page
    // and the page's load state. The direct call after them sets the first state, before any
    // signal has come.
    connect(m_form, &EditSession::changed, this, [this] { refreshSaveButtons(); });
    connect(&actions(), &PageActions::busyChanged, this, [this] { refreshSaveButtons(); });
    connect(&state(), &PageState::changed, this, [this] { refreshSaveButtons(); });
    refreshSaveButtons();
}

BotPage::~BotPage() = default;

// Stacks the note above the content and gives it to the edit session through setEmptyNote. The
// content takes all the height that the note leaves.
void BotPage::setContent(QWidget* content)
{
    auto* framed = new QWidget;
    auto* column = new QVBoxLayout(framed);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QLabel* note = form_ui::muted(QStringLiteral("این بخش هنوز ذخیره نشده؛ فرم با مقدارهای پیش\u200Cفرض شروع می\u200Cشود."), framed);
    note->setObjectName(QStringLiteral("startsEmptyNote"));
    note->setWordWrap(true);
    note->setContentsMargins(16, 8, 16, 8);
    column->addWidget(note);
    column->addWidget(content, 1);
    m_form->setEmptyNote(note);
    // Qualified on purpose: the plain name would call this method again, without end.
    AppPage::setContent(framed);
}

// saveRequest() is asked anew on each call, so the request is built when the save is asked for,
// not when the page is made. The object name goes into the context, so a page named "x" runs as
// "save x".
void BotPage::save()
{
    launch(this, m_form->save(saveRequest()), {.context = QStringLiteral("save ") + objectName()});
}

QPushButton* BotPage::addSaveButton(const QString& label, QWidget* parent)
{
    QPushButton* button = ui::button(label, ui::ButtonKind::filled, QStringLiteral("save"), parent);
    connect(button, &QPushButton::clicked, this, [this] { save(); });
    // The label is stored because refreshSaveButtons overwrites the button's text during a save
    // and needs the original to put back. The refresh that follows gives a button added late the
    // right state at once.
    m_saveButtons.append({button, label});
    refreshSaveButtons();
    return button;
}

QPushButton* BotPage::addClosingSaveButton(QVBoxLayout* layout, QWidget* parent, const QString& label)
{
    QPushButton* save = addSaveButton(label, parent);
    save->setObjectName(QStringLiteral("saveButton"));
    auto* row = new QHBoxLayout;
    // The stretch comes first and pushes the button to the trailing edge, which is the left one in
    // a right-to-left window.
    row->addStretch(1);
    row->addWidget(save);
    layout->addLayout(row);
    return save;
}

QWidget* BotPage::addCompactSaveBar(const QString& objectName)
{
    auto* bar = new QWidget;
    bar->setObjectName(objectName);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(16, 8, 16, 8);
    QPushButton* compactSave = addSaveButton(QStringLiteral("ذخیره تنظیمات"), bar);
    compactSave->setObjectName(QStringLiteral("compactSave"));
    barLayout->addWidget(compactSave);
    scaffold()->setBottomBar(bar);
    return bar;
}

void BotPage::guard(QWidget* control)
{
    actions().guard(control);
}

QString BotPage::savedText()
{
    return QStringLiteral("ذخیره شد");
}

// Works from the current state and not from what a signal says, so it can be called at any time
// and in any order. While another action of the page is busy and no save runs, the buttons are
// disabled but keep their labels; only a running save changes the text.
void BotPage::refreshSaveButtons()
{
    const bool saving = m_form->isSaving();
    const bool enabled = m_form->canSave() && !saving && !actions().isBusy();
    for (const Labelled& entry : std::as_const(m_saveButtons)) {
        // The QPointer turns null when a button is deleted along with its part of the page; its
        // entry stays in the list and is passed over.
        if (!entry.button)
            continue;
        entry.button->setEnabled(enabled);
        // The app bar's action keeps its word; the others say they save.
        if (entry.button != m_appBarSave)
            entry.button->setText(saving ? savingLabel : entry.label);
    }
}

namespace form_ui {

QLabel* heading(const QString& text, QWidget* parent)
{
    return ui::label(text, ui::TextStyle::titleMedium, parent);
}

QLabel* muted(const QString& text, QWidget* parent)
{
    return ui::mutedLabel(text, ui::TextStyle::bodySmall, parent);
}

// The label under the switch is made even for an empty line and then hidden, so setLine can fill
// it later without touching the layout. Its object name is the switch's with "Line" added.
SwitchRow switchRow(const QString& title, const QString& line, const QString& objectName, QWidget* parent)
{
    auto* widget = new QWidget(parent);
    auto* column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* check = new QCheckBox(title, widget);
    check->setObjectName(objectName);
    column->addWidget(check);
    QLabel* label = muted(line, widget);
    label->setObjectName(objectName + QStringLiteral("Line"));
    label->setVisible(!line.isEmpty());
    column->addWidget(label);
    return {widget, check, label};
}

void setLine(const SwitchRow& row, const QString& line)
{
    row.line->setText(line);
    row.line->setVisible(!line.isEmpty());
}

namespace {

// The column is handed back through the reference, so that the caller can add its input and then
// the note below the caption.
QWidget* fieldBlock(const QString& caption, QWidget* parent, QVBoxLayout*& column)
{
    auto* widget = new QWidget(parent);
    column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    if (!caption.isEmpty())
        column->addWidget(ui::fieldLabel(caption, widget));
    return widget;
}

void addFieldNote(QVBoxLayout* column, QWidget* widget, const QString& note, const QString& objectName)
{
    if (note.isEmpty())
        return;
    QLabel* label = muted(note, widget);
    label->setObjectName(objectName + QStringLiteral("Note"));
    column->addWidget(label);
}

} // namespace

LineField lineField(const QString& caption, const QString& objectName, FieldOptions options, QWidget* parent)
{
    QVBoxLayout* column = nullptr;
    QWidget* widget = fieldBlock(caption, parent, column);
    auto* edit = new QLineEdit(widget);
    edit->setObjectName(objectName);
    edit->setPlaceholderText(options.hint);
    // Zero means no limit of its own: passing it on to setMaxLength would leave a field that
    // accepts no text.
    if (options.maxLength > 0)
        edit->setMaxLength(options.maxLength);
    // A fixed direction and one that follows the typing exclude each other, so only one of them is
    // set up.
    if (options.leftToRight)
        edit->setLayoutDirection(Qt::LeftToRight);
    else
        followTypedDirection(edit);
    column->addWidget(edit);
    addFieldNote(column, widget, options.note, objectName);
    return {widget, edit};
}

TextField textField(const QString& caption, const QString& objectName, int lines, FieldOptions options, QWidget* parent)
{
    QVBoxLayout* column = nullptr;
    QWidget* widget = fieldBlock(caption, parent, column);
    auto* edit = new QPlainTextEdit(widget);
    edit->setObjectName(objectName);
    // Tab moves on to the next field instead of typing a tab character into the text.
    edit->setTabChangesFocus(true);
    edit->setPlaceholderText(options.hint);
    // Room for the given lines in the field's font plus 24px: 4 lines at a line spacing of 20 give
    // 4 * 20 + 24 = 104px. The height is fixed, so longer text scrolls.
    edit->setFixedHeight(lines * edit->fontMetrics().lineSpacing() + 24);
    followTypedDirection(edit);
    column->addWidget(edit);
    addFieldNote(column, widget, options.note, objectName);
    return {widget, edit};
}

ComboField comboField(const QString& caption, const QString& objectName, QWidget* parent)
{
    QVBoxLayout* column = nullptr;
    QWidget* widget = fieldBlock(caption, parent, column);
    auto* box = new QComboBox(widget);
    box->setObjectName(objectName);
    // Takes focus by Tab and click but not by the wheel, so scrolling the page over the box does
    // not move the focus into it.
    box->setFocusPolicy(Qt::StrongFocus);
    column->addWidget(box);
    return {widget, box};
}

void fillButtonStyles(QComboBox* box, const QString& current)
{
    // Clearing, adding and selecting would emit change signals; blocked, a refill is not mistaken
    // for a choice by the user.
    const QSignalBlocker quiet(box);
    box->clear();
    box->addItem(QStringLiteral("پیش\u200Cفرض"), QString());
    box->addItem(QStringLiteral("آبی (اصلی)"), QStringLiteral("primary"));
    box->addItem(QStringLiteral("سبز (موفق)"), QStringLiteral("success"));
    box->addItem(QStringLiteral("قرمز (خطر)"), QStringLiteral("danger"));
    // Searches the items' data, not their labels: "danger" is found at index 3, while an unlisted
    // "other" gives -1, is appended as a fifth item and is selected at index 4.
    int index = box->findData(current);
    if (index < 0) {
        box->addItem(current, current);
        index = box->count() - 1;
    }
    box->setCurrentIndex(index);
}

// Reads the item's data, since the visible text is only a Persian label.
Json chosenStyle(const QComboBox* box)
{
    const QString style = box->currentData().toString();
    return style.isEmpty() ? Json() : Json(style.toStdString());
}

Card card(const QString& title, const QString& subtitle, const QString& objectName, QWidget* parent)
{
    auto* section = new ui::SectionCard(title, parent);
    section->setObjectName(objectName);
    // An untitled card starts with its content, not an empty title's line.
    section->titleLabel()->setVisible(!title.isEmpty());
    if (!subtitle.isEmpty()) {
        QLabel* line = muted(subtitle, section);
        line->setObjectName(objectName + QStringLiteral("Subtitle"));
        section->content()->addWidget(line);
    }
    return {section, section->content()};
}

QPushButton* linkRow(const QString& icon, const QString& title, const QString& subtitle, const QString& objectName, QWidget* parent)
{
    QPushButton* row = ui::button({}, ui::ButtonKind::text, {}, parent);
    row->setObjectName(objectName);
    // The button has no text of its own, the title being a child label, so assistive tools need
    // the name set here.
    row->setAccessibleName(title);
    row->setMinimumHeight(56);
    row->setCursor(Qt::PointingHandCursor);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(12);
    const AppColors& colors = AppContext::of(parent).colors();
    layout->addWidget(new AppIconView(icon, 22, colors.primary));
    auto* text = new QVBoxLayout;
    text->setSpacing(0);
    QLabel* titleLabel = ui::label(title, ui::TextStyle::bodyLarge, row);
    // Lets clicks on the label reach the button underneath; without it the text would be a dead
    // spot in the row.
    titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    text->addWidget(titleLabel);
    QLabel* line = muted(subtitle, row);
    line->setAttribute(Qt::WA_TransparentForMouseEvents);
    text->addWidget(line);
    layout->addLayout(text, 1);
    layout->addWidget(new AppIconView(QStringLiteral("chevron_right"), 20, colors.onSurfaceVariant));
    // A push button sizes itself by its own text and icon, not by a layout placed on it, so the
    // height is taken from the layout: a hint of 70 gives 70, a hint of 48 stays at 56.
    row->setMinimumHeight(qMax(56, layout->sizeHint().height()));
    return row;
}

QWidget* scrollingBody(QWidget* column, const QString& objectName, int compactBottom)
{
    auto* scroll = new PageScrollArea;
    scroll->setObjectName(objectName);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* padded = new QWidget;
    auto* layout = new QVBoxLayout(padded);
    layout->addWidget(column);
    // Keeps a column shorter than the window at the top instead of stretching it.
    layout->addStretch(1);
    scroll->setWidget(new AppContentFrame(padded, 1280));

    auto* watcher = new WidthClassWatcher(scroll);
    const auto pad = [layout, padded, compactBottom] {
        // Starts from the page padding each time, not from the margins already set, so repeated
        // width changes do not add compactBottom twice. With a padding of 16 and a compactBottom
        // of 72 the bottom is 88 on compact widths and 16 on others.
        QMargins margins = AppSpacing::pagePadding(padded);
        if (AppBreakpoints::isCompact(padded))
            margins.setBottom(margins.bottom() + compactBottom);
        layout->setContentsMargins(margins);
    };
    QObject::connect(watcher, &WidthClassWatcher::changed, scroll, pad);
    pad();
    return scroll;
}

// Without a card nothing happens, even when a field is given. The field is revealed after the
// card, so it has the last word when the card is taller than the view.
void revealAdded(QWidget* card, QWidget* focus)
{
    if (!card)
        return;
    ui::revealWhenLaidOut(card, {.margin = 24});
    if (!focus)
        return;
    ui::revealWhenLaidOut(focus, {.margin = 24});
    // Waits for the next turn of the event loop, after the caller has finished; with the field as
    // context, the call is dropped if the field is deleted first.
    QTimer::singleShot(0, focus, [focus] { focus->setFocus(Qt::OtherFocusReason); });
}

} // namespace form_ui

} // namespace orvanta::bots
