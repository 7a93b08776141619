#include "features/helpdesk/ticket_sheets.h"
#include "core/widgets/page_scroll_area.h"

#include "core/widgets/app_assets.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/close_sheet.h"
#include "core/widgets/persian_labels.h"
#include "core/widgets/ui.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvanta {

namespace {

const QString noAssignee = QStringLiteral("none");

// One tappable entry: an icon, a title and an optional second line.
QPushButton* entry(const QString& icon, const QString& title, const QString& subtitle, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    ui::setButtonKind(button, ui::ButtonKind::text);
    button->setIcon(AppAssets::icon(icon));
    button->setText(subtitle.isEmpty() ? title : title + QStringLiteral("\n") + subtitle);
    // A style sheet's "left" is the start edge: Qt mirrors it right to left.
    button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 8px 12px; }"));
    button->setMinimumHeight(subtitle.isEmpty() ? 44 : 56);
    return button;
}

QScrollArea* scrolling(QWidget* column)
{
    auto* scroll = new PageScrollArea;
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
        QObject::connect(button, &QPushButton::clicked, content, [content, value] { closeSheet(content, value.isEmpty() ? QVariant(QStringLiteral("-")) : QVariant(value)); });
        column->addWidget(button);
    }
    column->addStretch(1);
    return content;
}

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
            shortAnswer.replace(QLatin1Char('\n'), QLatin1Char(' '));
            if (shortAnswer.size() > 140)
                shortAnswer = shortAnswer.left(140) + QStringLiteral("…");
            QPushButton* button = entry(QStringLiteral("add"), json::text(article, "question"), shortAnswer, content);
            button->setObjectName(QStringLiteral("faqArticle_") + QString::number(index++));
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
    BottomSheet::Options options;
    options.heightFactor = 0.6;
    options.maxHeightFactor = 0.9;
    options.dragHandle = true;
    const QVariant result = co_await showBottomSheet(context, scrolling(faqSheetContent(categories)), options);
    if (result.typeId() != QMetaType::QVariantMap)
        co_return std::nullopt;
    co_return result.toMap().value(QStringLiteral("answer")).toString();
}

} // namespace orvanta
