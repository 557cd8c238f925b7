#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

/** The program's rights notice, shown by the about box. */
extern const QString RightsNotice;

/**
 * The about box: the program's name, icon, version and rights notice, shown modally by
 * Help / About. The version is filled in each time it is shown.
 */
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);
    ~TAboutBox() override;

    QLabel* Image1 = nullptr;
    QLabel* ProductName = nullptr;
    QLabel* Version = nullptr;
    QLabel* Comments = nullptr;
    QPushButton* OKButton = nullptr;

    /** Sets the version and rights texts (done on every showing). */
    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;
};

/** The one about box; made by the main window, freed with it. */
extern TAboutBox* AboutBox;
