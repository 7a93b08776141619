#pragma once

#include "core/widgets/app_page.h"
#include "features/store/store_info_record.h"

#include <QPointer>

class QBoxLayout;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace orvanta {
class AppCachedImage;
class EditSession;
class ProgressRing;
class SessionState;
class WidthClassWatcher;
namespace ui {
class BusyButton;
}
} // namespace orvanta

namespace orvanta::store {

// The store information every channel shows: the details, the picture and,
// in the full workspace, the switch of the bots' about-the-store button.
// Edits stay in the page until saved.
class StoreInfoPage final : public AppPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StoreInfoPage)

public:
    explicit StoreInfoPage(SessionState& session, QWidget* parent = nullptr);
    ~StoreInfoPage() override;

    // What the fields hold now.
    StoreInfoRecord edited() const;
    bool isSaving() const;
    bool isUploading() const;

    OwnedTask<> save();
    OwnedTask<> uploadImage();
    void clearImage();

    ui::BusyButton* saveButton() const { return m_save; }
    QCheckBox* enabledSwitch() const { return m_enabled; }
    QWidget* switchRow() const { return m_switchRow; }
    QLineEdit* field(const QString& key) const;
    QPlainTextEdit* bodyField() const { return m_body; }
    QPlainTextEdit* addressField() const { return m_address; }
    QPushButton* uploadButton() const { return m_upload; }
    QPushButton* removeImageButton() const { return m_removeImage; }
    // The picture shown for the address, or nullptr without one.
    AppCachedImage* preview() const;

protected:
    OwnedTask<> load(LoadMode mode) override;

private:
    QWidget* buildSharedCard();
    QWidget* buildDetailsCard();
    QWidget* buildPictureSection();
    QWidget* pair(QWidget* first, QWidget* second);
    void bindForm();
    void onImageUrlChanged();
    void showUploading(bool uploading);
    void applyWidth();

    SessionState& m_session;
    // The ten fields against what the backend holds.
    EditSession* m_form;
    QString m_previewUrl;
    QList<QBoxLayout*> m_pairs;

    ui::BusyButton* m_save;
    QWidget* m_switchRow = nullptr;
    QCheckBox* m_enabled = nullptr;
    QLineEdit* m_title = nullptr;
    QPlainTextEdit* m_body = nullptr;
    QLineEdit* m_phone = nullptr;
    QLineEdit* m_hours = nullptr;
    QPlainTextEdit* m_address = nullptr;
    QLineEdit* m_mapUrl = nullptr;
    QLineEdit* m_linkLabel = nullptr;
    QLineEdit* m_linkUrl = nullptr;
    QLineEdit* m_imageUrl = nullptr;
    QWidget* m_previewBox = nullptr;
    QWidget* m_previewHolder = nullptr;
    QPointer<AppCachedImage> m_previewImage;
    QPushButton* m_upload = nullptr;
    ProgressRing* m_uploadRing = nullptr;
    QPushButton* m_removeImage = nullptr;
    QWidget* m_column = nullptr;
    WidthClassWatcher* m_watcher = nullptr;
};

} // namespace orvanta::store
