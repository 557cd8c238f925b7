#pragma once

#include <QDialog>
#include <QPointer>
#include <array>
#include <functional>

class QAction;
class QSlider;
class QTimer;
class QToolButton;
class TFragSet;
class TSheetWindow;

/**
 * The rubber layout window ("浮遊配置"): a tool window that stays on top and, while "有効" is
 * down, runs one spring-layout step on the selection of the active document every 50 ms with
 * the rest length and spacing of its two bars. The user may drag fragments meanwhile; the
 * document then moves only the fragment held. Four quick actions flip or turn the selection.
 */
class TRubLayDlg : public QDialog {
    Q_OBJECT
public:
    explicit TRubLayDlg(QWidget* parent = nullptr);
    ~TRubLayDlg() override;

    /** Finds the active document (null when no document window is open). Set by the main window. */
    std::function<TFragSet*()> ActiveDocLookup;

    QSlider* LenTrackBar = nullptr; // rest length of fragment-to-fragment lines, 10..500
    QSlider* SpcTrackBar = nullptr; // spacing of fragments not joined by lines, 20..1000
    QAction* RunAction = nullptr;   // "有効": the layout runs while it is checked
    QAction* ReadyAction = nullptr; // "待機"
    /** Flip vertically (Tag 1), flip horizontally (2), turn left (-90) and right (90). */
    std::array<QAction*, 4> QuickActions{};
    QTimer* Timer1 = nullptr;

    /** One tick of the 50 ms timer. */
    void Timer1Timer();
    void RunActionExecute();
    void ReadyActionExecute();
    void QuickActionExecute(int tag);
    /** The enabling of "有効" and the quick actions. */
    void UpdateActions();
    /** The document the window works on now: the active one, while it can be changed. */
    TFragSet* Doc();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    /** Follows the active document: the one left stops its run and keeps what moved. */
    void FollowActiveDoc();
    /**
     * Ends the work on the current document: no single-card drags; marked modified when the window
     * closes, and when something moved.
     */
    void LeaveDoc(bool closing);
    bool Running() const;
    /** Fragments of the document moved: it is modified from now on. */
    void MarkMoved(TFragSet& doc);

    QPointer<TSheetWindow> mWindow; // the window of the document worked on; null once it closed
    TFragSet* mDoc = nullptr;       // not owned; valid while mWindow is
    bool mMoved = false;            // a step or quick action moved fragments of mDoc
};

/** The window's one instance, made at first use (null until then and after it is gone). */
extern QPointer<TRubLayDlg> RubLayDlg;
