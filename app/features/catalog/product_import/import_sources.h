#pragma once

#include <QList>
#include <QScrollArea>
#include <QString>

class QHBoxLayout;
class QPushButton;

namespace orvanta::catalog {

// Where the import page reads products from, in the order of its selector.
enum class ImportSource { digikala, torob, site, basalam, instagram };

struct ImportSourceInfo
{
    ImportSource source;
    QString label;
    QString icon;
    QString fieldLabel;
    QString hint;
    // Every source is offered; a source may be held back while its importer is built.
    bool offered;
};

const QList<ImportSourceInfo>& importSources();
const ImportSourceInfo& importSourceInfo(ImportSource source);

// The source selector's row: the sources side by side at the start of one
// line, each with its whole label; on a window narrower than the row, the
// row scrolls sideways under a thin bar instead of squeezing or wrapping.
class ImportSourceStrip final : public QScrollArea
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ImportSourceStrip)

public:
    explicit ImportSourceStrip(QWidget* parent = nullptr);

    // The buttons' parent.
    QWidget* row() const { return m_row; }
    void addSource(QPushButton* button);
    // Whether the row is wider than the strip shows (it scrolls).
    bool overflows() const;
    // Scrolls the row so that the source is in view, whole (a source the
    // keyboard reaches comes into view this way).
    void showSource(QWidget* source);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitRow();

    QWidget* m_row;
    QHBoxLayout* m_layout;
    bool m_overflowed = false;
};

} // namespace orvanta::catalog
