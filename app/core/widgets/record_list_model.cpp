#include "core/widgets/record_list_model.h"

#include <algorithm>

namespace orvanta {

namespace {

const Json& nullRecord()
{
    static const Json none;
    return none;
}

} // namespace

RecordListModel::RecordListModel(QObject* parent)
    : QAbstractListModel(parent)
    , m_readId([](const Json& record) { return json::readId(json::field(record, "id")); })
{
}

RecordListModel::~RecordListModel() = default;

int RecordListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_records.size());
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return m_accessibleText ? m_accessibleText(record(index.row())) : QString();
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

void RecordListModel::setRecords(Json records)
{
    beginResetModel();
    m_records = records.is_array() ? std::move(records) : Json::array();
    endResetModel();
    if (m_selected.isEmpty())
        return;
    QSet<qint64> kept;
    for (const Json& record : m_records) {
        const auto id = m_readId(record);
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
    for (Json& record : records)
        m_records.push_back(std::move(record));
    endInsertRows();
}

void RecordListModel::setRecord(int row, Json record)
{
    if (row < 0 || row >= rowCount())
        return;
    m_records[size_t(row)] = std::move(record);
    emit dataChanged(index(row), index(row));
}

const Json& RecordListModel::record(int row) const
{
    if (row < 0 || row >= rowCount())
        return nullRecord();
    return m_records[size_t(row)];
}

std::optional<qint64> RecordListModel::idAt(int row) const
{
    if (row < 0 || row >= rowCount())
        return std::nullopt;
    return m_readId(record(row));
}

int RecordListModel::rowOf(qint64 id) const
{
    for (int row = 0; row < rowCount(); ++row) {
        if (m_readId(record(row)) == id)
            return row;
    }
    return -1;
}

void RecordListModel::setIdReader(IdReader reader)
{
    m_readId = std::move(reader);
}

void RecordListModel::setAccessibleText(TextReader reader)
{
    m_accessibleText = std::move(reader);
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
