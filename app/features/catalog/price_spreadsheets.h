#pragma once

#include "core/async/owned_task.h"
#include "core/json.h"

#include <QDate>
#include <QObject>
#include <QString>

namespace orvanta::catalog {

class ProductsPage;

// The catalog's prices as a spreadsheet: a download of every product the
// list matches (or of the selection), saved into Downloads, and an upload
// of an edited sheet that the backend queues and the list waits for.
class PriceSpreadsheets final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PriceSpreadsheets)

public:
    explicit PriceSpreadsheets(ProductsPage& page);

    // "orvanta-prices-2026-03-05.xlsx" for that local day.
    static QString fileName(QDate day);

    OwnedTask<> exportPrices(bool selectedOnly);
    OwnedTask<> importPrices();

    // The day the file is named after; the machine's date unless a test fixes it.
    void setTodayForTesting(QDate day) { m_today = day; }

private:
    OwnedTask<> showResult(const Json& job);
    void snack(const QString& text, std::chrono::milliseconds duration, bool replace);

    ProductsPage& m_page;
    QDate m_today;
};

} // namespace orvanta::catalog
