#pragma once

#include "core/json.h"

#include <QAbstractListModel>
#include <QDeadlineTimer>
#include <QSet>
#include <QTimer>

#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

namespace orvanta {

// The records of a list as the backend gave them, and the ids the user
// selected. The selection is kept by id, so it outlives paging; a new first
// page keeps only the ids it still holds.
//
// A record is kept packed (MessagePack, about its size on the wire) once the
// list has been idle a moment after it came, and opened as Json when read: a
// decoded tree costs several times its bytes, and a long list keeps hundreds
// of records of which a screen shows a dozen. An opened copy lives until a
// trim (about a second apart) finds it unread since the one before, so a
// record read stays valid for the code that read it; hold no reference across
// an await, copy the record (as before: new records replace it anyway).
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
    // Every record as one Json array. From the first call on, this model
    // keeps its records that way (unpacked, as decoded) so that the array
    // stays the live one; lists that may grow long read record(row) instead.
    const Json& records() const;
    // The record of a row; null outside the list.
    const Json& record(int row) const;
    std::optional<qint64> idAt(int row) const;
    // The row of the record with this id, or -1.
    int rowOf(qint64 id) const;

    // How an id is read from a record: "id" by default.
    void setIdReader(IdReader reader);
    // What a screen reader says for a row; also the row's display text.
    void setAccessibleText(TextReader reader);
    // The row's parts by name (Qt::AccessibleDescriptionRole).
    void setAccessibleDescription(TextReader reader);

    // Check boxes on the rows: their state is the selection.
    void setCheckable(bool checkable);
    bool isCheckable() const { return m_checkable; }

    // Rows kept packed now (the others are Json, new or after records()).
    int packedRowCount() const { return m_packedRows; }
    // Packs every row now instead of when idle (benchmarks and tests).
    void packNow();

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
    // A row's slot is the record as Json, or once packed a binary value of its
    // MessagePack bytes with the record's id as the binary's subtype (none
    // when the record has no id). A row costs no more than the array slot it
    // came in: the array's own slots are taken over.
    static bool isPacked(const Json& slot) { return slot.is_binary(); }
    void rowsChanged(int first, int last);
    void schedulePacking();
    void packSome(const QDeadlineTimer& deadline);
    void trimOpened();
    std::optional<qint64> idOf(int row) const;
    void resetRows() const;

    // Mutable: records() turns them into m_whole, and reading a packed row
    // opens it; neither changes what the model holds.
    mutable std::vector<Json> m_rows;
    // Rows read since the last trim, one bit each.
    mutable std::vector<bool> m_used;
    // The packed slots of rows opened in place, to be put back when unread.
    mutable std::unordered_map<int, Json> m_opened;
    // Set once records() was asked for: the records as one array from then on.
    mutable std::optional<Json> m_whole;
    mutable QTimer m_trim;
    mutable QTimer m_pack;
    mutable std::size_t m_packFrom = 0;
    mutable int m_packedRows = 0;
    QSet<qint64> m_selected;
    QList<qint64> m_order;
    IdReader m_readId;
    TextReader m_accessibleText;
    TextReader m_accessibleDescription;
    bool m_checkable = false;
};

} // namespace orvanta
