/*
 * Builds two bottom sheets, one for choosing a ticket's assignee and one for choosing a ready
 * answer from the FAQ, and turns what was tapped into a typed result. A content function lays out
 * the entries, and each entry's click closes the sheet with a QVariant. The matching pick
 * coroutine wraps that content in a scroll area, waits for the sheet and decodes the QVariant. The
 * values passed to closeSheet and the decoding after co_await are therefore two halves of one
 * agreement and have to change together.
 */
#include "features/helpdesk/ticket_sheets.h"
#include "core/widgets/page_scroll_area.h"

#include "core/widgets/app_assets.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/close_sheet.h"
#include "core/widgets/persian_labels.h"
#include "core/widgets/ui.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvanta::helpdesk {

namespace {

// Marks the choice of nobody in the sheet's result. It cannot be confused with a member, whose
// value is a decimal id or "-".
const QString noAssignee = QStringLiteral("none");

// One tappable entry: an icon, a title and an optional second line. A
// button's text never wraps: each line is cut to the width the sheet gives,
// so a long answer neither widens the sheet nor runs past its edge.
class SheetEntry final : public QPushButton
{
public:
    // The untrimmed texts are kept as members because the button's own text is replaced by a
    // shortened one on resize. The Ignored policy stops the width of a long text from steering the
    // layout.
    SheetEntry(QString title, QString subtitle, QWidget* parent)
        : QPushButton(parent)
        , m_title(std::move(title))
        , m_subtitle(std::move(subtitle))
    {
        setText(fullText());
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }

    // The button's own minimum would grow with its text, so the width is fixed at 120 and the
    // height alone is taken from the base class.
    QSize minimumSizeHint() const override { return {120, QPushButton::minimumSizeHint().height()}; }

protected:
    // Cuts again from the full strings at each new width, so an entry that grows wider gets its
    // words back. The two lines are elided separately, since each has the whole width to itself.
    void resizeEvent(QResizeEvent* event) override
    {
        QPushButton::resizeEvent(event);
        // The icon, its gap and the style sheet's padding take their share.
        const int room = std::max(width() - iconSize().width() - 8 - 2 * 12 - 8, 40);
        const QFontMetrics metrics(font());
        const QString title = metrics.elidedText(m_title, Qt::ElideRight, room);
        const QString subtitle = metrics.elidedText(m_subtitle, Qt::ElideRight, room);
        const QString text = m_subtitle.isEmpty() ? title : title + QStringLiteral("\n") + subtitle;
        // Setting a button's text asks for a new layout, so it is skipped when the cut text has
        // not changed.
        if (text != this->text())
            setText(text);
    }

private:
    QString fullText() const { return m_subtitle.isEmpty() ? m_title : m_title + QStringLiteral("\n") + m_subtitle; }

    QString m_title;
    QString m_subtitle;
};

QPushButton* entry(const QString& icon, const QString& title, const QString& subtitle, QWidget* parent)
{
    auto* button = new SheetEntry(title, subtitle, parent);
    ui::setButtonKind(button, ui::ButtonKind::text);
    button->setIcon(AppAssets::icon(icon));
    // A style sheet's "left" is the start edge: Qt mirrors it right to left.
    button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 8px 12px; }"));
    // An entry with a second line gets the taller minimum.
    button->setMinimumHeight(subtitle.isEmpty() ? 44 : 56);
    return button;
}

// A sheet's list that asks for its content's height at the sheet's width,
// so the sheet fits what it lists and scrolls only beyond its window share.
class FittedScrollArea final : public PageScrollArea
{
public:
    bool hasHeightForWidth() const override { return true; }

    // The column is measured at the width left inside the frame, and the frame is then added back
    // to the height. A column holding wrapped labels has a height that depends on the width; for
    // other columns the plain size hint serves. Without a column the height is 0.
    int heightForWidth(int width) const override
    {
        const QWidget* column = widget();
        if (!column)
            return 0;
        const int inner = width - 2 * frameWidth();
        const int height = column->hasHeightForWidth() ? column->heightForWidth(inner) : column->sizeHint().height();
        return height + 2 * frameWidth();
    }

    // Keeps the base class's width and replaces its height, for layouts that read the hint and not
    // heightForWidth.
    QSize sizeHint() const override
    {
        const QSize hint = PageScrollArea::sizeHint();
        return {hint.width(), heightForWidth(hint.width())};
    }
};

// The returned area owns the column, as setWidget takes it over. Making it resizable ties the
// column to the viewport's width, and that is what lets the entries shorten their text when no
// horizontal scroll bar is there to reach the rest.
QScrollArea* scrolling(QWidget* column)
{
    auto* scroll = new FittedScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(column);
    return scroll;
}

} // namespace

QWidget* assigneeSheetContent(const Json& members)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("assigneeSheet"));
    ui::rightToLeft(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(4);
    column->addWidget(ui::faLabel(QStringLiteral("انتخاب مسئول تیکت"), ui::TextStyle::titleMedium, content));
    QPushButton* none = entry(QStringLiteral("person_off"), QStringLiteral("بدون مسئول (حذف مسئول فعلی)"), {}, content);
    none->setObjectName(QStringLiteral("noAssignee"));
    QObject::connect(none, &QPushButton::clicked, content, [content] { closeSheet(content, noAssignee); });
    column->addWidget(none);
    int index = 0;
    // Anything but an array lists no members, which leaves the entry for nobody as the one choice.
    for (const Json& member : members.is_array() ? members : Json::array()) {
        const QString name = json::text(json::field(member, "user"), "name");
        QString role = json::text(member, "role_label");
        if (role.isEmpty())
            role = json::text(member, "role");
        QPushButton* button = entry(QStringLiteral("person"), name, role, content);
        button->setObjectName(QStringLiteral("member_") + QString::number(index++));
        const std::optional<qint64> userId = json::readId(json::field(member, "user_id"));
        // A member without a user id chooses nothing.
        const QString value = userId ? QString::number(*userId) : QString();
        // A member without an id closes the sheet with "-", which pickAssignee cannot read as a
        // number and so treats as no choice. The value is captured by copy because the loop's
        // variables are gone by the time of a click.
        QObject::connect(button, &QPushButton::clicked, content, [content, value] { closeSheet(content, value.isEmpty() ? QVariant(QStringLiteral("-")) : QVariant(value)); });
        column->addWidget(button);
    }
    column->addStretch(1);
    return content;
}

// Three outcomes are kept apart: "none" becomes a choice without a user id, "42" becomes a choice
// of user 42, and anything that is no number becomes nullopt. A dismissed sheet's empty result
// falls in the last group, so dismissing never clears the assignee.
QCoro::Task<std::optional<AssigneeChoice>> pickAssignee(QWidget* context, Json members)
{
    QWidget* content = assigneeSheetContent(members);
    BottomSheet::Options options;
    options.maxHeightFactor = 0.8;
    options.dragHandle = true;
    const QVariant result = co_await showBottomSheet(context, scrolling(content), options);
    const QString value = result.toString();
    if (value == noAssignee)
        co_return AssigneeChoice{};
    bool ok = false;
    const qint64 id = value.toLongLong(&ok);
    if (!ok)
        co_return std::nullopt;
    co_return AssigneeChoice{id};
}

QWidget* faqSheetContent(const Json& categories)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("faqSheet"));
    ui::rightToLeft(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(4);
    auto* header = new QHBoxLayout;
    auto* icon = new QLabel(content);
    icon->setPixmap(AppAssets::icon(QStringLiteral("quickreply")).pixmap(22, 22));
    header->addWidget(icon);
    header->addWidget(ui::faLabel(QStringLiteral("انتخاب پاسخ آماده از سوالات متداول (FAQ)"), ui::TextStyle::titleSmall, content), 1);
    QToolButton* close = ui::iconButton(QStringLiteral("close"), QStringLiteral("بستن"), content);
    close->setObjectName(QStringLiteral("closeFaqSheet"));
    // Closes without a value, which pickFaqAnswer reads as nothing chosen.
    QObject::connect(close, &QToolButton::clicked, content, [content] { closeSheet(content); });
    header->addWidget(close);
    column->addLayout(header);
    column->addWidget(ui::divider(content));
    const Json list = categories.is_array() ? categories : Json::array();
    if (list.empty()) {
        QLabel* empty = ui::faMutedLabel(QStringLiteral("هیچ سوال متداولی ثبت نشده است"), ui::TextStyle::bodyMedium, content);
        empty->setObjectName(QStringLiteral("faqSheetEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        column->addWidget(empty);
    }
    // Counts on across the categories, so the object names stay distinct: after a category of
    // three articles, the next one starts at faqArticle_3.
    int index = 0;
    for (const Json& category : list) {
        QLabel* title = ui::faLabel(json::text(category, "title"), ui::TextStyle::titleSmall, content);
        title->setObjectName(QStringLiteral("faqCategoryTitle"));
        title->setStyleSheet(QStringLiteral("color: palette(highlight);"));
        column->addWidget(title);
        const Json& articles = json::field(category, "articles");
        for (const Json& article : articles.is_array() ? articles : Json::array()) {
            const QString answer = json::text(article, "answer");
            QString shortAnswer = answer;
            // SheetEntry uses a line break to part the title from the second line, so breaks
            // inside the answer become spaces. Only the preview is changed; the click hands over
            // the full answer with its breaks.
            shortAnswer.replace(QLatin1Char('\n'), QLatin1Char(' '));
            if (shortAnswer.size() > 140)
                shortAnswer = shortAnswer.left(140) + QStringLiteral("…");
            QPushButton* button = entry(QStringLiteral("add"), json::text(article, "question"), shortAnswer, content);
            button->setObjectName(QStringLiteral("faqArticle_") + QString::number(index++));
            // The answer travels inside a map so that an article with an empty answer still
            // differs from a sheet closed without a choice.
            QObject::connect(button, &QPushButton::clicked, content,
                             [content, answer] { closeSheet(content, QVariantMap{{QStringLiteral("answer"), answer}}); });
            column->addWidget(button);
        }
    }
    column->addStretch(1);
    return content;
}

QCoro::Task<std::optional<QString>> pickFaqAnswer(QWidget* context, Json categories)
{
    // As tall as its articles, up to most of the window.
    BottomSheet::Options options;
    options.maxHeightFactor = 0.9;
    options.dragHandle = true;
    const QVariant result = co_await showBottomSheet(context, scrolling(faqSheetContent(categories)), options);
    // The type is tested, not the text: a map holding "" returns an empty string, while a result
    // of another type returns nullopt.
    if (result.typeId() != QMetaType::QVariantMap)
        co_return std::nullopt;
    co_return result.toMap().value(QStringLiteral("answer")).toString();
}

} // namespace orvanta::helpdesk
