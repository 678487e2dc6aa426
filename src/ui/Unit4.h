#pragma once

#include <QDialog>

#include <exception>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The About window: a picture, a red circle, four lines about the program and OK.
class TForm4 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm4(QWidget *parent = nullptr);

    QLabel *Image1 = nullptr;
    QWidget *Shape1 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QPushButton *BitBtn1 = nullptr;

    void BitBtn1Click();
    void FormClose(); // plays the closing signal
    // The error of a closing signal that failed, taken once; none when it sounded.
    std::exception_ptr TakeCloseError();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool FShown = false;
    std::exception_ptr FCloseError;
};

extern TForm4 *Form4;
