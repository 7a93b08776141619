/*
 * Builds the filter sheet's content as a column of chip sections. Each chip holds a callback that
 * copies the filters the sheet was built with, changes that copy and passes all of it to `choose`.
 * The selected marks are worked out once, from `filters`, and no callback updates them, so showing
 * a new choice takes a newly built sheet.
 */
#include "features/catalog/product_filter_sheet.h"

#include "core/l10n/app_formatters.h"
#include "core/l10n/app_labels.h"
#include "core/widgets/app_filter_sheet.h"
#include "core/widgets/choice_chip.h"
#include "core/widgets/ui.h"
#include "features/catalog/catalog_widgets.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace orvanta::catalog {

namespace {

// `name` is shared by the chips of a section, so it finds a group and not one chip. The button is
// also the connection's context, so the callback goes away with it.
QPushButton* chip(const QString& text, bool selected, const QString& name, std::function<void()> onChosen)
{
    QPushButton* button = ui::choiceChip(text, selected);
    button->setObjectName(name);
    // Runs after the click: choosing closes the sheet that holds the chip.
    QObject::connect(button, &QPushButton::clicked, button, [onChosen = std::move(onChosen)] { onChosen(); });
    return button;
}

// An id that is not a JSON number gives no value. The category still gets its chip, but that chip
// is not marked selected and changes no filter.
std::optional<qint64> categoryId(const Json& category)
{
    const Json& id = json::field(category, "id");
    return id.is_number() ? json::wholePart(id) : std::nullopt;
}

} // namespace

QWidget* buildProductFilters(const ProductListFilters& filters, const ProductStatusCounts& counts,
                             const Json& categories, std::function<void(ProductListFilters)> choose)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("productFilters"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    // Captures by value because the clicks come after buildProductFilters has returned. Every
    // change starts from the same original filters: with status "draft" set, choosing category 5
    // hands over "draft" and 5 together.
    auto with = [filters, choose](std::function<void(ProductListFilters&)> change) {
        return [filters, choose, change] {
            ProductListFilters next = filters;
            change(next);
            choose(next);
        };
    };

    if (categories.is_array() && !categories.empty()) {
        QList<QWidget*> chips{chip(QStringLiteral("همه دسته\u200cها"), !filters.categoryId, QStringLiteral("categoryChip"),
                                   with([](ProductListFilters& f) { f.categoryId.reset(); }))};
        for (const Json& category : categories) {
            const std::optional<qint64> id = categoryId(category);
            // Without the `id &&` test, a category with no id would look selected whenever no
            // category filter is set, since two empty optionals compare equal.
            chips << chip(json::text(category, "name"), id && filters.categoryId == id, QStringLiteral("categoryChip"),
                          with([id](ProductListFilters& f) {
                              if (id)
                                  f.categoryId = id;
                          }));
        }
        column->addWidget(new AppFilterSection(QStringLiteral("دسته\u200cبندی"), chips));
    }

    QList<QWidget*> statuses{chip(QStringLiteral("همه (") + AppFormatters::integer(counts.total) + QLatin1Char(')'),
                                  !filters.status, QStringLiteral("statusChip"),
                                  with([](ProductListFilters& f) { f.status.reset(); }))};
    const QList<std::pair<QString, qint64>> codes{{QStringLiteral("active"), counts.active},
                                                  {QStringLiteral("draft"), counts.draft},
                                                  {QStringLiteral("archived"), counts.archived}};
    for (const auto& entry : codes) {
        const QString code = entry.first;
        const qint64 count = entry.second;
        statuses << chip(AppLabels::productStatus(code) + QStringLiteral(" (") + AppFormatters::integer(count) + QLatin1Char(')'),
                         filters.status == code, QStringLiteral("statusChip"),
                         with([code](ProductListFilters& f) { f.status = code; }));
    }
    column->addWidget(new AppFilterSection(QStringLiteral("وضعیت انتشار"), statuses));

    // `inStock` has three states. `!filters.inStock` asks whether it is unset, not whether it is
    // false, and an unset value equals neither true nor false, so exactly one of the three chips
    // is selected.
    const QList<QWidget*> stock{
        chip(QStringLiteral("همه"), !filters.inStock, QStringLiteral("stockChip"),
             with([](ProductListFilters& f) { f.inStock.reset(); })),
        chip(QStringLiteral("فقط موجود"), filters.inStock == true, QStringLiteral("stockChip"),
             with([](ProductListFilters& f) { f.inStock = true; })),
        chip(QStringLiteral("فقط ناموجود"), filters.inStock == false, QStringLiteral("stockChip"),
             with([](ProductListFilters& f) { f.inStock = false; })),
    };
    column->addWidget(new AppFilterSection(QStringLiteral("وضعیت موجودی"), stock));

    if (filters.hasFilter()) {
        QPushButton* clear = ui::button(QStringLiteral("پاک کردن فیلترها"), ui::ButtonKind::text,
                                        QStringLiteral("filter_alt_off"), content);
        clear->setObjectName(QStringLiteral("clearFilters"));
        QObject::connect(clear, &QPushButton::clicked, clear, with([](ProductListFilters& f) {
                             f.status.reset();
                             f.categoryId.reset();
                             f.inStock.reset();
                         }));
        column->addWidget(clear, 0, Qt::AlignLeading);
    }
    // Has no parent yet: the caller must place it in one or delete it.
    return content;
}

} // namespace orvanta::catalog
