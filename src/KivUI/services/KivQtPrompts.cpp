#include "KivUI/services/KivQtPrompts.h"

#include "KivUI/drawing/KivColors.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The width a long informative text wraps at, when the screen has room.
constexpr int kInformativeWidth = 480;

// A sheet's box is known by its name; an ended one carries the answer given.
constexpr const char* kSheetName = "KivSheet";
constexpr const char* kEndedAnswer = "kivEndedAnswer";

QMessageBox::Icon iconOf(KivAlert::Style style) {
    switch (style) {
    case KivAlert::Style::Informational:
        return QMessageBox::Information;
    case KivAlert::Style::Critical:
        return QMessageBox::Critical;
    case KivAlert::Style::Warning:
        break;
    }
    return QMessageBox::Warning;
}

// The screen the box will show on: its window's, else the primary one.
const QScreen& screenOf(const QWidget* parent) {
    const QScreen* screen = parent ? parent->screen() : nullptr;
    return screen ? *screen : *QGuiApplication::primaryScreen();
}

// An informative text taller than half the screen (a list of two thousand
// refused files, say) scrolls within that height, so the box and its
// buttons stay on the screen. The box sizes its own informative label at
// every showing, wider than a scroller's view, so the text scrolls in a
// label of its own in that label's place, the box's own hidden.
void boundInformativeText(QMessageBox& box, const QScreen& screen) {
    auto* own = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!own || !grid || grid->indexOf(own) < 0) {
        return;
    }
    const QRect available = screen.availableGeometry();
    const int width = std::min(kInformativeWidth, available.width() / 2);
    const int most = available.height() / 2;
    auto* text = new QLabel(own->text());
    text->setObjectName(QStringLiteral("informativeText"));
    text->setTextFormat(own->textFormat());
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (text->heightForWidth(width) <= most) {
        delete text;
        return;
    }
    // Its width is the view's, whatever its longest line.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    text->setSizePolicy(policy);
    int row = 0;
    int column = 0;
    int rows = 0;
    int columns = 0;
    grid->getItemPosition(grid->indexOf(own), &row, &column, &rows, &columns);
    own->hide();
    auto* scroll = new QScrollArea(&box);
    scroll->setObjectName(QStringLiteral("informativeScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setWidget(text);
    scroll->viewport()->setAutoFillBackground(false);
    text->setAutoFillBackground(false);
    scroll->setFixedSize(width + scroll->verticalScrollBar()->sizeHint().width(), most);
    grid->addWidget(scroll, row, column, rows, columns);
}

// A message box whose buttons stand in the alert's order; the first is the
// default and, when alone, also the escape button. It wears the dark
// windows' colours, as the menus, sheets and panels do.
QMessageBox* makeBox(QWidget* parent, const KivAlert& alert,
                     std::vector<QAbstractButton*>& buttons) {
    auto* box = new QMessageBox(parent);
    box->setPalette(KivColors::darkDialogPalette(box->palette()));
    box->setIcon(iconOf(alert.style));
    box->setText(alert.messageText);
    // Named as it reads, so a list of windows tells the alert apart.
    box->setWindowTitle(alert.messageText);
    box->setInformativeText(alert.informativeText);
    boundInformativeText(*box, screenOf(parent));
    const QStringList titles =
        alert.buttons.isEmpty() ? QStringList{QObject::tr("OK")} : alert.buttons;
    for (qsizetype i = 0; i < titles.size(); ++i) {
        const auto role = i == 0
                              ? QMessageBox::AcceptRole
                              : (i == 1 ? QMessageBox::RejectRole : QMessageBox::DestructiveRole);
        buttons.push_back(box->addButton(titles[i], role));
    }
    box->setDefaultButton(static_cast<QPushButton*>(buttons.front()));
    if (buttons.size() == 1) {
        box->setEscapeButton(buttons.front());
    }
    return box;
}

// Qt's own file panel in the dark windows' colours (a desktop's native one
// would neither take them nor know packages). A folder ending in the package
// extension is picked, as a file is, when it is opened or chosen.
class PanelDialog : public QFileDialog {
public:
    PanelDialog(const QString& title, const QString& directory,
                const QString& packageExtension = QString())
        : QFileDialog(nullptr, title, directory)
        , _packageExtension(packageExtension) {
        setOption(QFileDialog::DontUseNativeDialog);
        setPalette(KivColors::darkDialogPalette(palette()));
        if (!_packageExtension.isEmpty()) {
            // A double click enters a folder without asking accept().
            connect(this, &QFileDialog::directoryEntered, this, [this](const QString& folder) {
                if (isPackage(folder)) {
                    choose(folder);
                }
            });
        }
    }

    // The package picked, or empty when files were.
    const QString& package() const { return _package; }

protected:
    void accept() override {
        const QStringList chosen = selectedFiles();
        if (chosen.size() == 1 && isPackage(chosen.front())) {
            choose(chosen.front());
            return;
        }
        QFileDialog::accept();
    }

private:
    bool isPackage(const QString& path) const {
        const QFileInfo info(QDir::cleanPath(path));
        return !_packageExtension.isEmpty() && info.isDir() &&
               info.fileName().endsWith(_packageExtension) && info.fileName() != _packageExtension;
    }
    void choose(const QString& package) {
        _package = QDir::cleanPath(package);
        QDialog::accept();
    }

    const QString _packageExtension;
    QString _package;
};

int indexOf(const std::vector<QAbstractButton*>& buttons, QAbstractButton* clicked) {
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i] == clicked) {
            return static_cast<int>(i);
        }
    }
    return buttons.size() > 1 ? 1 : 0;
}

} // namespace

int KivQtPrompts::runAlert(const KivAlert& alert) {
    std::vector<QAbstractButton*> buttons;
    std::unique_ptr<QMessageBox> box(makeBox(nullptr, alert, buttons));
    box->exec();
    return indexOf(buttons, box->clickedButton());
}

void KivQtPrompts::beginSheet(QWidget* window, const KivAlert& alert,
                              std::function<void(int)> done) {
    auto buttons = std::make_shared<std::vector<QAbstractButton*>>();
    QMessageBox* box = makeBox(window, alert, *buttons);
    box->setObjectName(QString::fromLatin1(kSheetName));
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QMessageBox::finished, box, [box, buttons, done = std::move(done)] {
        if (done) {
            const QVariant ended = box->property(kEndedAnswer);
            done(ended.isValid() ? ended.toInt() : indexOf(*buttons, box->clickedButton()));
        }
    });
    box->open();
}

void KivQtPrompts::endSheet(QWidget* window, int answer) {
    if (!window) {
        return;
    }
    for (QMessageBox* box : window->findChildren<QMessageBox*>(QString::fromLatin1(kSheetName),
                                                               Qt::FindDirectChildrenOnly)) {
        if (box->isVisible() && !box->property(kEndedAnswer).isValid()) {
            box->setProperty(kEndedAnswer, answer);
            box->done(QDialog::Accepted);
        }
    }
}

void KivQtPrompts::beep() {
    QApplication::beep();
}

QStringList KivQtPrompts::runOpenPanel(const KivOpenPanelOptions& options) {
    PanelDialog dialog(options.title, options.directory, options.packageExtension);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(options.allowsMultipleSelection ? QFileDialog::ExistingFiles
                                                       : QFileDialog::ExistingFile);
    if (!options.nameFilters.isEmpty()) {
        dialog.setNameFilters(options.nameFilters);
    }
    if (dialog.exec() != QDialog::Accepted) {
        return {};
    }
    return dialog.package().isEmpty() ? dialog.selectedFiles() : QStringList{dialog.package()};
}

QString KivQtPrompts::runSavePanel(const KivSavePanelOptions& options) {
    PanelDialog dialog(options.title, options.directory);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!options.fileName.isEmpty()) {
        dialog.selectFile(options.fileName);
    }
    if (!options.nameFilters.isEmpty()) {
        dialog.setNameFilters(options.nameFilters);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().front();
}
