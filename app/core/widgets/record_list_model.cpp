/*
 * Serves a list of JSON records to Qt views while keeping most of them as compact bytes, and
 * tracks a selection by id. New rows arrive decoded; a delayed timer packs them in short slices,
 * reading a packed row opens it in its slot, and a second timer puts the bytes back once the row
 * goes unread. Asking for the whole array ends this for good: the rows move into a single JSON
 * array and both timers stop. Row numbers index the slots, the read flags and the opened rows
 * alike, so these must change together.
 */
#include "core/widgets/record_list_model.h"

#include "core/utils/heap_trim.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cstdint>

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

// A static value, so that a reference returned for a row outside the list stays valid.
const Json& nullRecord()
{
    static const Json none;
    return none;
}

// The id travels beside the bytes as the binary's subtype, so it can be read without decoding the
// record. A negative id survives the unsigned cast both ways. The scratch buffer is shared between
// calls, so packing has to stay on one thread.
Json pack(const Json& record, std::optional<qint64> id)
{
    // Written once into a buffer that keeps its room, then copied at its own
    // size: a vector grown byte by byte would keep up to twice the room.
    static std::vector<std::uint8_t> scratch;
    scratch.clear();
    Json::to_msgpack(record, scratch);
    std::vector<std::uint8_t> bytes(scratch.begin(), scratch.end());
    return id ? Json::binary(std::move(bytes), std::uint64_t(*id)) : Json::binary(std::move(bytes));
}

Json unpack(const Json& packed)
{
    const Json::binary_t& bytes = packed.get_binary();
    // The two flags demand that all bytes are consumed and ask for a discarded value instead of an
    // exception on bad input.
    Json record = Json::from_msgpack(bytes.cbegin(), bytes.cend(), true, false);
    if (record.is_discarded()) {
        qCWarning(lcRecords) << "a packed record did not read back";
        return Json();
    }
    return record;
}

std::optional<qint64> packedId(const Json& packed)
{
    const Json::binary_t& bytes = packed.get_binary();
    return bytes.has_subtype() ? std::optional<qint64>(qint64(bytes.subtype())) : std::nullopt;
}

} // namespace

RecordListModel::RecordListModel(QObject* parent)
    : QAbstractListModel(parent)
    , m_readId([](const Json& record) { return json::readId(json::field(record, "id")); })
{
    m_pack.setSingleShot(true);
    connect(&m_pack, &QTimer::timeout, this, [this] {
        // Each slice ends by restarting the timer at 0 ms, which lets the event loop handle
        // waiting input before the next one.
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
        // The reader goes through record(), so asking for a row's text opens a packed row and
        // marks it as read.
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
    m_used.clear();
    m_opened.clear();
    m_packFrom = 0;
    m_packedRows = 0;
}

void RecordListModel::setRecords(Json records)
{
    if (!records.is_array())
        records = Json::array();
    beginResetModel();
    // Once records() has been called, the same array object is assigned to, so the reference it
    // returned sees the new records.
    if (m_whole) {
        *m_whole = std::move(records);
    } else {
        resetRows();
        // The array's own slots become the rows: nothing is copied. A decoded
        // array keeps the room it grew into; a long list gives that back.
        m_rows = std::move(records.get_ref<Json::array_t&>());
        // Some slack is tolerated to spare a reallocation: 1000 rows may keep room for 1000 + 125
        // + 64 = 1189 before the vector is shrunk.
        if (m_rows.capacity() > m_rows.size() + m_rows.size() / 8 + 64)
            m_rows.shrink_to_fit();
        m_used.assign(m_rows.size(), false);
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
    // The kept ids are a subset of the selected ones, so equal sizes mean that nothing was dropped
    // and no signal is due.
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
    // Qt takes the last row as inclusive: 10 records added to 20 are rows 20 to 29.
    beginInsertRows({}, first, first + int(records.size()) - 1);
    if (m_whole) {
        for (Json& record : records)
            m_whole->push_back(std::move(record));
    } else {
        for (Json& record : records)
            m_rows.push_back(std::move(record));
        m_used.resize(m_rows.size(), false);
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
        Json& slot = m_rows[size_t(row)];
        // An opened row still counts as packed, because its bytes wait in m_opened. A row is in
        // one state or the other, so the count drops once, and stale bytes are erased before a
        // trim could put them back over the new record.
        if (isPacked(slot) || m_opened.erase(row) > 0)
            --m_packedRows;
        // Assigned in place: a reference to the row's record sees the new one.
        slot = std::move(record);
        // Packing goes back to this row and passes over those already packed: after an edit of row
        // 3 in a packed list of 500, only row 3 is encoded again.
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
        // Rows already decoded are moved and only packed ones are decoded. This empties the slots,
        // so references taken from record() earlier do not survive it.
        for (Json& slot : m_rows)
            all.push_back(isPacked(slot) ? unpack(slot) : std::move(slot));
        resetRows();
        // Clearing a vector keeps its capacity; swapping with an empty one gives the memory back.
        std::vector<Json>().swap(m_rows);
        std::vector<bool>().swap(m_used);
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
    Json& slot = m_rows[size_t(row)];
    // Marked on every read, also of a decoded row, as this flag is what keeps the row open through
    // the next trim.
    m_used[size_t(row)] = true;
    if (isPacked(slot)) {
        // Opened in place; the packed bytes wait aside for the trim.
        Json record = unpack(slot);
        m_opened.emplace(row, std::move(slot));
        slot = std::move(record);
        if (!m_trim.isActive())
            m_trim.start();
    }
    return slot;
}

// Takes the id from the packed bytes where there are any, so scanning a long list for an id opens
// no rows and does not mark them as read. The row must be in range; idAt() checks that.
std::optional<qint64> RecordListModel::idOf(int row) const
{
    const Json& slot = m_rows[size_t(row)];
    if (isPacked(slot))
        return packedId(slot);
    if (const auto opened = m_opened.find(row); opened != m_opened.end())
        return packedId(opened->second);
    return m_readId(slot);
}

std::optional<qint64> RecordListModel::idAt(int row) const
{
    if (row < 0 || row >= rowCount())
        return std::nullopt;
    if (m_whole)
        return m_readId((*m_whole)[size_t(row)]);
    return idOf(row);
}

int RecordListModel::rowOf(qint64 id) const
{
    // A linear scan; when several records share an id, the first row wins.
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
    const auto reread = [this](Json& packed, const Json& record) {
        if (const auto id = m_readId(record))
            packed.get_binary().set_subtype(std::uint64_t(*id));
        else
            packed.get_binary().clear_subtype();
    };
    for (Json& slot : m_rows) {
        if (isPacked(slot))
            reread(slot, unpack(slot));
    }
    // For an opened row the decoded record is already in its slot, so only the id kept with the
    // waiting bytes is renewed.
    for (auto& [row, packed] : m_opened)
        reread(packed, m_rows[size_t(row)]);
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
        // The position advances before the work, so every row before m_packFrom is either packed
        // or opened. The deadline is checked after a row, so even an expired one makes progress by
        // a row per call.
        const int row = int(m_packFrom++);
        Json& slot = m_rows[size_t(row)];
        if (!isPacked(slot) && !m_opened.contains(row)) {
            Json packed = pack(slot, m_readId(slot));
            ++m_packedRows;
            if (m_used[size_t(row)]) {
                // On screen now: closed by a trim once unread.
                m_used[size_t(row)] = false;
                m_opened.emplace(row, std::move(packed));
                if (!m_trim.isActive())
                    m_trim.start();
            } else {
                slot = std::move(packed);
            }
        }
        if (deadline.hasExpired())
            break;
    }
}

void RecordListModel::trimOpened()
{
    for (auto opened = m_opened.begin(); opened != m_opened.end();) {
        const auto row = size_t(opened->first);
        // A row read since the last trim loses its mark and stays; one without a mark is closed. A
        // row read 0.4 s before a trim is spared by it and closed by the next, about 1.4 s after
        // the read. The original bytes go back without encoding again, since record() hands out
        // const references.
        if (m_used[row]) {
            m_used[row] = false;
            ++opened;
        } else {
            m_rows[row] = std::move(opened->second);
            opened = m_opened.erase(opened);
        }
    }
    // The timer runs only while rows are open; record() and packSome() start it again.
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
    // Returning early on no change keeps duplicates out of m_order, which must hold exactly the
    // ids of m_selected.
    if (selected == m_selected.contains(id))
        return;
    if (selected) {
        m_selected.insert(id);
        m_order.append(id);
    } else {
        m_selected.remove(id);
        m_order.removeOne(id);
    }
    // The id may belong to no loaded row; rowOf() then gives -1 and rowsChanged() does nothing,
    // but the selection still changes.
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
    // A QSet has no stable order, so new ids are sorted to give the same result each time: with 7,
    // 3 selected in that order, the set {3, 9, 5} gives 3, 5, 9.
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
    // Covers both an empty list, where callers pass 0 to -1, and an id without a row, passed as -1
    // to -1.
    if (first < 0 || last < first)
        return;
    emit dataChanged(index(first), index(last), {Qt::CheckStateRole});
}

} // namespace orvanta
