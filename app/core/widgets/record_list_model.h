#pragma once

#include "core/json.h"

#include <QAbstractListModel>
#include <QSet>

#include <functional>
#include <optional>

namespace orvanta {

// The records of a list as the backend gave them, and the ids the user
// selected. The selection is kept by id, so it outlives paging; a new first
// page keeps only the ids it still holds.
class RecordListModel final : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecordListModel)

public:
    using IdReader = std::function<std::optional<qint64>(const Json&)>;
    using TextReader = std::function<QString(const Json&)>;

    explicit RecordListModel(QObject* parent = nullptr);
    ~RecordListModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Replaces every record (an array; anything else reads as none). Selected
    // ids that are not among the new records are dropped.
    void setRecords(Json records);
    // Adds records at the end; the selection stays as it is.
    void appendRecords(Json records);
    // Replaces one record in place (an edit of a row's own values).
    void setRecord(int row, Json record);
    const Json& records() const { return m_records; }
    // The record of a row; null outside the list.
    const Json& record(int row) const;
    std::optional<qint64> idAt(int row) const;
    // The row of the record with this id, or -1.
    int rowOf(qint64 id) const;

    // How an id is read from a record: "id" by default.
    void setIdReader(IdReader reader);
    // What a screen reader says for a row; also the row's display text.
    void setAccessibleText(TextReader reader);

    // Check boxes on the rows: their state is the selection.
    void setCheckable(bool checkable);
    bool isCheckable() const { return m_checkable; }

    const QSet<qint64>& selectedIds() const { return m_selected; }
    // The same ids in the order they were selected.
    const QList<qint64>& selectedIdsInOrder() const { return m_order; }
    bool isSelected(int row) const;
    void setSelected(qint64 id, bool selected);
    void toggleSelected(qint64 id);
    // Replaces the selection (the ids need not be loaded yet); ids already
    // selected keep their place, new ones follow in ascending order.
    void setSelectedIds(QSet<qint64> ids);
    // Adds the ids not yet selected, in the given order, with one change.
    void addSelected(const QList<qint64>& ids);
    void clearSelection();

signals:
    void selectionChanged();

private:
    void rowsChanged(int first, int last);

    Json m_records = Json::array();
    QSet<qint64> m_selected;
    QList<qint64> m_order;
    IdReader m_readId;
    TextReader m_accessibleText;
    bool m_checkable = false;
};

} // namespace orvanta
