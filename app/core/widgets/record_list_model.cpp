#include "core/widgets/record_list_model.h"

#include "core/utils/heap_trim.h"

#include <QLoggingCategory>

#include <algorithm>

namespace orvanta {

namespace {

Q_LOGGING_CATEGORY(lcRecords, "orvanta.records")

// Packing waits until the first frame is drawn and the rows in view measured,
// then runs in slices short enough to keep input live.
constexpr int packDelayMs = 300;
constexpr int packSliceMs = 4;
// An opened copy of a packed record goes at the second trim that finds it
// unread: between one and two of these.
constexpr int trimIntervalMs = 1000;

const Json& nullRecord()
{
    static const Json none;
    return none;
}

std::string pack(const Json& record)
{
    // Written once into a buffer that keeps its room, then copied at its own
    // size: a string grown byte by byte would keep up to twice the room.
    static std::string scratch;
    scratch.clear();
    Json::to_msgpack(record, scratch);
    return std::string(scratch);
}

Json unpack(const std::string& packed)
{
    Json record = Json::from_msgpack(packed.cbegin(), packed.cend(), true, false);
    if (record.is_discarded()) {
        qCWarning(lcRecords) << "a packed record did not read back";
        return Json();
    }
    return record;
}

} // namespace

RecordListModel::RecordListModel(QObject* parent)
    : QAbstractListModel(parent)
    , m_readId([](const Json& record) { return json::readId(json::field(record, "id")); })
{
    m_pack.setSingleShot(true);
    connect(&m_pack, &QTimer::timeout, this, [this] {
        packSome(QDeadlineTimer(packSliceMs));
        if (m_packFrom < m_rows.size())
            m_pack.start(0);
        else
            heap::trimSoon(); // the decoded trees are gone
    });
    m_trim.setSingleShot(true);
    m_trim.setInterval(trimIntervalMs);
    connect(&m_trim, &QTimer::timeout, this, &RecordListModel::trimOpened);
}

RecordListModel::~RecordListModel() = default;

int RecordListModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return m_whole ? int(m_whole->size()) : int(m_rows.size());
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return m_accessibleText ? m_accessibleText(record(index.row())) : QString();
    case Qt::AccessibleDescriptionRole:
        return m_accessibleDescription ? m_accessibleDescription(record(index.row())) : QString();
    case Qt::CheckStateRole:
        if (m_checkable)
            return isSelected(index.row()) ? Qt::Checked : Qt::Unchecked;
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags RecordListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (m_checkable)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

void RecordListModel::resetRows() const
{
    m_rows.clear();
    m_opened.clear();
    m_packFrom = 0;
    m_packedRows = 0;
}

void RecordListModel::setRecords(Json records)
{
    if (!records.is_array())
        records = Json::array();
    beginResetModel();
    if (m_whole) {
        *m_whole = std::move(records);
    } else {
        resetRows();
        // A vector keeps its room: a long list followed by a short one gives it back.
        if (m_rows.capacity() > 2 * records.size() + 64)
            std::vector<Row>().swap(m_rows);
        m_rows.reserve(records.size());
        for (Json& record : records)
            m_rows.push_back(Row{.open = std::move(record)});
        schedulePacking();
    }
    endResetModel();
    if (m_selected.isEmpty())
        return;
    QSet<qint64> kept;
    for (int row = 0; row < rowCount(); ++row) {
        const auto id = idAt(row);
        if (id && m_selected.contains(*id))
            kept.insert(*id);
    }
    if (kept.size() != m_selected.size()) {
        m_selected = std::move(kept);
        m_order.removeIf([this](qint64 id) { return !m_selected.contains(id); });
        emit selectionChanged();
    }
}

void RecordListModel::appendRecords(Json records)
{
    if (!records.is_array() || records.empty())
        return;
    const int first = rowCount();
    beginInsertRows({}, first, first + int(records.size()) - 1);
    if (m_whole) {
        for (Json& record : records)
            m_whole->push_back(std::move(record));
    } else {
        for (Json& record : records)
            m_rows.push_back(Row{.open = std::move(record)});
        schedulePacking();
    }
    endInsertRows();
}

void RecordListModel::setRecord(int row, Json record)
{
    if (row < 0 || row >= rowCount())
        return;
    if (m_whole) {
        (*m_whole)[size_t(row)] = std::move(record);
    } else {
        Row& kept = m_rows[size_t(row)];
        if (!kept.packed.empty()) {
            std::string().swap(kept.packed);
            --m_packedRows;
        }
        // Assigned in place: a reference to the row's record sees the new one.
        kept.open = std::move(record);
        kept.isOpen = true;
        kept.id.reset();
        m_packFrom = std::min(m_packFrom, size_t(row));
        schedulePacking();
    }
    emit dataChanged(index(row), index(row));
}

const Json& RecordListModel::records() const
{
    if (!m_whole) {
        Json all = Json::array();
        all.get_ref<Json::array_t&>().reserve(m_rows.size());
        for (Row& row : m_rows)
            all.push_back(row.isOpen ? std::move(row.open) : unpack(row.packed));
        resetRows();
        std::vector<Row>().swap(m_rows);
        m_pack.stop();
        m_trim.stop();
        m_whole = std::move(all);
    }
    return *m_whole;
}

const Json& RecordListModel::record(int row) const
{
    if (row < 0 || row >= rowCount())
        return nullRecord();
    if (m_whole)
        return (*m_whole)[size_t(row)];
    Row& kept = m_rows[size_t(row)];
    kept.used = true;
    if (!kept.isOpen) {
        kept.open = unpack(kept.packed);
        kept.isOpen = true;
        m_opened.push_back(row);
        if (!m_trim.isActive())
            m_trim.start();
    }
    return kept.open;
}

std::optional<qint64> RecordListModel::idOf(const Row& row) const
{
    if (!row.packed.empty())
        return row.id;
    return m_readId(row.open);
}

std::optional<qint64> RecordListModel::idAt(int row) const
{
    if (row < 0 || row >= rowCount())
        return std::nullopt;
    if (m_whole)
        return m_readId((*m_whole)[size_t(row)]);
    return idOf(m_rows[size_t(row)]);
}

int RecordListModel::rowOf(qint64 id) const
{
    for (int row = 0; row < rowCount(); ++row) {
        if (idAt(row) == id)
            return row;
    }
    return -1;
}

void RecordListModel::setIdReader(IdReader reader)
{
    m_readId = std::move(reader);
    // Ids kept with packed rows were read the old way.
    for (Row& row : m_rows) {
        if (!row.packed.empty())
            row.id = m_readId(row.isOpen ? row.open : unpack(row.packed));
    }
}

void RecordListModel::schedulePacking()
{
    if (m_packFrom < m_rows.size() && !m_pack.isActive())
        m_pack.start(packDelayMs);
}

void RecordListModel::packNow()
{
    packSome(QDeadlineTimer(QDeadlineTimer::Forever));
}

void RecordListModel::packSome(const QDeadlineTimer& deadline)
{
    if (m_whole)
        return;
    while (m_packFrom < m_rows.size()) {
        Row& row = m_rows[m_packFrom++];
        if (row.packed.empty() && row.isOpen) {
            row.id = m_readId(row.open);
            row.packed = pack(row.open);
            ++m_packedRows;
            if (row.used) {
                // On screen now: closed by a trim once unread.
                row.used = false;
                m_opened.push_back(int(m_packFrom - 1));
                if (!m_trim.isActive())
                    m_trim.start();
            } else {
                row.open = Json();
                row.isOpen = false;
            }
        }
        if (deadline.hasExpired())
            break;
    }
}

void RecordListModel::trimOpened()
{
    std::vector<int> still;
    for (int index : m_opened) {
        if (index < 0 || size_t(index) >= m_rows.size())
            continue;
        Row& row = m_rows[size_t(index)];
        if (!row.isOpen || row.packed.empty())
            continue;
        if (row.used) {
            row.used = false;
            still.push_back(index);
        } else {
            row.open = Json();
            row.isOpen = false;
        }
    }
    std::sort(still.begin(), still.end());
    still.erase(std::unique(still.begin(), still.end()), still.end());
    m_opened = std::move(still);
    if (!m_opened.empty())
        m_trim.start();
}

void RecordListModel::setAccessibleText(TextReader reader)
{
    m_accessibleText = std::move(reader);
}

void RecordListModel::setAccessibleDescription(TextReader reader)
{
    m_accessibleDescription = std::move(reader);
}

void RecordListModel::setCheckable(bool checkable)
{
    if (checkable == m_checkable)
        return;
    m_checkable = checkable;
    rowsChanged(0, rowCount() - 1);
}

bool RecordListModel::isSelected(int row) const
{
    if (m_selected.isEmpty())
        return false;
    const auto id = idAt(row);
    return id && m_selected.contains(*id);
}

void RecordListModel::setSelected(qint64 id, bool selected)
{
    if (selected == m_selected.contains(id))
        return;
    if (selected) {
        m_selected.insert(id);
        m_order.append(id);
    } else {
        m_selected.remove(id);
        m_order.removeOne(id);
    }
    const int row = rowOf(id);
    rowsChanged(row, row);
    emit selectionChanged();
}

void RecordListModel::toggleSelected(qint64 id)
{
    setSelected(id, !m_selected.contains(id));
}

void RecordListModel::setSelectedIds(QSet<qint64> ids)
{
    if (ids == m_selected)
        return;
    m_order.removeIf([&ids](qint64 id) { return !ids.contains(id); });
    QList<qint64> added;
    for (qint64 id : std::as_const(ids)) {
        if (!m_selected.contains(id))
            added.append(id);
    }
    std::sort(added.begin(), added.end());
    m_order.append(added);
    m_selected = std::move(ids);
    rowsChanged(0, rowCount() - 1);
    emit selectionChanged();
}

void RecordListModel::addSelected(const QList<qint64>& ids)
{
    bool changed = false;
    for (qint64 id : ids) {
        if (m_selected.contains(id))
            continue;
        m_selected.insert(id);
        m_order.append(id);
        changed = true;
    }
    if (!changed)
        return;
    rowsChanged(0, rowCount() - 1);
    emit selectionChanged();
}

void RecordListModel::clearSelection()
{
    setSelectedIds({});
}

void RecordListModel::rowsChanged(int first, int last)
{
    if (first < 0 || last < first)
        return;
    emit dataChanged(index(first), index(last), {Qt::CheckStateRole});
}

} // namespace orvanta
