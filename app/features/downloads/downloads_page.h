#pragma once

#include "core/widgets/app_page.h"

#include <QList>
#include <QString>

class QLabel;
class QPushButton;

namespace orvanta::downloads {

// The permanent download links of the service's own deliverables, each to
// open or copy. Built from the active API base each time it is drawn.
class DownloadsPage final : public AppPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DownloadsPage)

public:
    struct Item
    {
        QString title;
        QString subtitle;
        QString icon;
        QString url;
        QString fileName;
    };
    // In the order the page shows them, on the active API base.
    static QList<Item> items();

    explicit DownloadsPage(QWidget* parent = nullptr);
    ~DownloadsPage() override;

    QList<QLabel*> urlLabels() const { return m_urls; }
    QList<QPushButton*> openButtons() const { return m_open; }
    QList<QPushButton*> copyButtons() const { return m_copy; }

    // Opens or copies the item at an index of items().
    OwnedTask<> open(int index);
    void copy(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* card(const Item& item, int index);
    // Follows the active API base.
    void refreshUrls();

    QList<QLabel*> m_urls;
    QList<QPushButton*> m_open;
    QList<QPushButton*> m_copy;
};

} // namespace orvanta::downloads
