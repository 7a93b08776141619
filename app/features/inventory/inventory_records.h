#pragma once

#include "core/json.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace orvanta::inventory {

using QueryList = QList<std::pair<QString, QString>>;

// What the stock list asks for; keys in the order the backend documents them.
struct StockFilter
{
    QString query;
    std::optional<qint64> warehouseId;
    bool lowStockOnly = false;
};
QueryList stockQuery(int page, const StockFilter& filter);

// The figures of one stock row ("data" of GET /stocks).
struct StockCard
{
    QString title;
    QString imageUrl;
    QString warehouseName;
    QString sku;
    QString barcode;
    qint64 onHand = 0;
    qint64 reserved = 0;
    qint64 available = 0;
    std::optional<qint64> threshold;
    bool low = false;
};
StockCard stockCard(const Json& row);
// Product name, else the variant's SKU, else "وریانت".
QString stockTitle(const Json& row);
// A whole number of a record (fraction dropped), 0 when missing.
qint64 wholeOf(const Json& record, const char* key);

// Who may do what, by the user's role in the store.
QString roleOf(const Json& currentStore);
bool canWriteInventory(const QString& role);
bool canManageWarehouse(const QString& role);
bool canManageStore(const QString& role);

// The store's reservation time limit (hours, 1..168; 8 when not set).
int reservationHours(const Json& storeRecord);
// What the hours field holds when saving: none when it is no whole number.
int clampHours(qint64 hours);

// The stock adjustment dialog: a movement in, out, or a count.
struct AdjustInput
{
    qint64 variantId = 0;
    qint64 warehouseId = 0;
    QString warehouseName;
    QString title;
    QString sku;
    std::optional<QString> barcode;
    qint64 onHand = 0;
    qint64 reserved = 0;
};
AdjustInput adjustInputOfStock(const Json& row);
AdjustInput adjustInputOfLowStock(const Json& row);

// A quantity field: a whole number without sign, digits of any script;
// none for anything else (a sign, a fraction, letters, empty).
std::optional<qint64> wholeQuantity(const QString& text);

struct AdjustPreview
{
    qint64 resulting = 0;
    QString line;
    enum class Tone { good, warn, bad } tone = Tone::good;
    bool valid = false;
};
AdjustPreview adjustPreview(const QString& type, const AdjustInput& input, const QString& quantityText);
Json movementBody(const AdjustInput& input, const QString& type, qint64 quantity, const QString& note);

// The transfer dialog.
struct TransferCheck
{
    qint64 available = 0;
    std::optional<qint64> quantity;
    bool same = false;
    bool valid = false;
    bool overAvailable = false;
};
// The first loaded row of the variant in the warehouse; an empty object when none.
Json sourceRow(const Json& stocks, qint64 warehouseId, qint64 variantId);
qint64 availableOf(const Json& row);
TransferCheck transferCheck(const Json& stocks, qint64 from, qint64 to, qint64 variantId, const QString& quantityText);
// Variant id → its first row, in the order of the list.
QList<std::pair<qint64, Json>> transferChoices(const Json& stocks);
Json transferBody(qint64 from, qint64 to, qint64 variantId, qint64 quantity, const QString& note);

// The warehouse dialog's body; "is_active" only when editing.
Json warehouseBody(const QString& name, const QString& code, const QString& address, bool isDefault,
                   std::optional<bool> isActive);
QString warehouseSubtitle(const Json& warehouse);

// Movements: the types of the filter, in order, with their chip labels.
const QList<std::pair<QString, QString>>& movementTypes();
QString movementTypeLabel(const Json& type);
enum class MovementColour { green, orange, purple, blue, primary, amber, teal, grey };
MovementColour movementTypeColour(const Json& type);
QString movementQuantityText(const Json& movement);
bool movementQuantityNegative(const Json& movement);
QString movementTitle(const Json& movement);
Json filterMovements(const Json& movements, const std::optional<QString>& type);
// Revenue of a sales row: a number, or text holding one; 0 otherwise.
double revenueOf(const Json& row);

} // namespace orvanta::inventory
