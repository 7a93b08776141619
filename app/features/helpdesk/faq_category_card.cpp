/*
 * Draws one FAQ category as a framed card and hands the user's clicks to whoever made it. The
 * constructor keeps its own copy of the category JSON and builds just the header row; the article
 * rows come from that copy when the card is first opened. The card sends nothing itself: edits,
 * deletions and additions leave through the handlers, with ids read from the JSON. There is no way
 * to replace the data in a card, so changed data needs a new card.
 */
#include "features/helpdesk/faq_category_card.h"

#include "core/widgets/app_context.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/persian_labels.h"
#include "core/widgets/ui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvanta::helpdesk {

namespace {

// Returns a reference into the category when it holds a real article list, else one to a shared
// empty array. The fallback is static because the reference outlives this call; the category must
// outlive it too.
const Json& articlesOf(const Json& category)
{
    static const Json none = Json::array();
    const Json& list = json::field(category, "articles");
    return list.is_array() ? list : none;
}

} // namespace

// The handlers are called without a check for an empty function, so the caller has to fill in all
// four. The title and count are set here once from the copied category.
FaqCategoryCard::FaqCategoryCard(Json category, Handlers handlers, QWidget* parent)
    : QFrame(parent)
    , m_category(std::move(category))
    , m_handlers(std::move(handlers))
{
    setObjectName(QStringLiteral("faqCategoryCard"));
    setFrameShape(QFrame::StyledPanel);
    const AppColors& c = AppContext::of(this).colors();
    const bool active = isActive(m_category);
    // An inactive category shows its icon and title in the outline colour; the count line also
    // says so in words.
    const QColor tone = active ? c.primary : c.outline;
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(12, 8, 12, 8);
    m_column->setSpacing(4);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("folderIcon"));
    icon->setPixmap(AppAssets::icon(QStringLiteral("folder"), AppAssets::IconStyle::Outlined, tone).pixmap(24, 24));
    header->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = ui::faLabel(json::text(m_category, "title"), ui::TextStyle::titleSmall, this);
    m_title->setObjectName(QStringLiteral("categoryTitle"));
    if (!active)
        m_title->setStyleSheet(QStringLiteral("color: %1;").arg(c.outline.name()));
    m_count = ui::faMutedLabel(countLine(m_category), ui::TextStyle::bodySmall, this);
    m_count->setObjectName(QStringLiteral("categoryCount"));
    texts->addWidget(m_title);
    texts->addWidget(m_count);
    header->addLayout(texts, 1);
    m_edit = ui::iconButton(QStringLiteral("edit"), QStringLiteral("ویرایش نام دسته"), this);
    m_edit->setObjectName(QStringLiteral("editCategory"));
    connect(m_edit, &QToolButton::clicked, this, [this] { m_handlers.editCategory(m_category); });
    m_delete = ui::iconButton(QStringLiteral("delete"), QStringLiteral("حذف دسته"), this);
    m_delete->setObjectName(QStringLiteral("deleteCategory"));
    connect(m_delete, &QToolButton::clicked, this, [this] {
        // Without a readable id there is nothing to name in the deletion, so the click does
        // nothing.
        if (const auto id = json::readId(json::field(m_category, "id")))
            m_handlers.deleteCategory(*id);
    });
    m_toggle = ui::iconButton(QStringLiteral("expand_more"), QStringLiteral("نمایش مقالات"), this);
    m_toggle->setObjectName(QStringLiteral("toggleCategory"));
    connect(m_toggle, &QToolButton::clicked, this, [this] { setExpanded(!m_expanded); });
    header->addWidget(m_edit);
    header->addWidget(m_delete);
    header->addWidget(m_toggle);
    m_column->addLayout(header);
}

FaqCategoryCard::~FaqCategoryCard() = default;

bool FaqCategoryCard::isActive(const Json& category)
{
    // Anything but a literal false counts as active, so a category without the field is not greyed
    // out.
    return json::field(category, "is_active") != Json(false);
}

QString FaqCategoryCard::countLine(const Json& category)
{
    // Counts the JSON list, not the widgets, so it is right before the card is ever opened. Two
    // articles in an inactive category give "2 مقاله (غیرفعال)"; a missing list gives 0.
    QString line = QString::number(articlesOf(category).size()) + QStringLiteral(" مقاله");
    if (!isActive(category))
        line += QStringLiteral(" (غیرفعال)");
    return line;
}

// The first opening builds the rows; later calls just show or hide them, so the widgets and their
// connections are made once. Closing a card that was never opened builds nothing, which is why the
// pointer is tested again before use.
void FaqCategoryCard::setExpanded(bool expanded)
{
    m_expanded = expanded;
    if (expanded && !m_articles)
        buildArticles();
    if (m_articles)
        m_articles->setVisible(expanded);
    m_toggle->setIcon(AppAssets::icon(expanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more")));
}

// Run from setExpanded while m_articles is still null; a second run would add a second block of
// rows below the first. The block goes at the end of the card's column, under the header.
void FaqCategoryCard::buildArticles()
{
    m_articles = new QWidget(this);
    m_articles->setObjectName(QStringLiteral("categoryArticles"));
    auto* column = new QVBoxLayout(m_articles);
    column->setContentsMargins(32, 4, 0, 4);
    column->setSpacing(6);
    const std::optional<qint64> categoryId = json::readId(json::field(m_category, "id"));
    for (const Json& article : articlesOf(m_category)) {
        auto* row = new QWidget(m_articles);
        row->setObjectName(QStringLiteral("articleRow"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        QLabel* question = ui::faLabel(json::text(article, "question"), ui::TextStyle::labelLarge, row);
        question->setObjectName(QStringLiteral("articleQuestion"));
        texts->addWidget(question);
        texts->addWidget(ui::faMutedLabel(json::text(article, "answer"), ui::TextStyle::bodySmall, row));
        line->addLayout(texts, 1);
        QToolButton* edit = ui::iconButton(QStringLiteral("edit"), QStringLiteral("ویرایش مقاله"), row);
        edit->setObjectName(QStringLiteral("editArticle"));
        // The article is captured by value, so the handler gets the record as it was when the row
        // was built. With no readable category id the click does nothing.
        connect(edit, &QToolButton::clicked, this, [this, categoryId, article] {
            if (categoryId)
                m_handlers.editArticle(*categoryId, article);
        });
        QToolButton* remove = ui::iconButton(QStringLiteral("delete"), QStringLiteral("حذف مقاله"), row);
        remove->setObjectName(QStringLiteral("deleteArticle"));
        connect(remove, &QToolButton::clicked, this, [this, article] {
            if (const auto id = json::readId(json::field(article, "id")))
                m_handlers.deleteArticle(*id);
        });
        line->addWidget(edit, 0, Qt::AlignTop);
        line->addWidget(remove, 0, Qt::AlignTop);
        column->addWidget(row);
    }
    QPushButton* add = ui::button(QStringLiteral("افزودن پرسش و پاسخ به این دسته"), ui::ButtonKind::text, QStringLiteral("add"), m_articles);
    add->setObjectName(QStringLiteral("addArticle"));
    // A null article tells the handler that this is a new one, as opposed to the row's edit
    // button, which passes the record.
    connect(add, &QPushButton::clicked, this, [this, categoryId] {
        if (categoryId)
            m_handlers.editArticle(*categoryId, Json());
    });
    // AlignAbsolute keeps the button on the right-hand side; without it Qt mirrors AlignRight to
    // the left in a right-to-left layout.
    column->addWidget(add, 0, Qt::AlignRight | Qt::AlignAbsolute);
    m_column->addWidget(m_articles);
}

} // namespace orvanta::helpdesk
