#include "JpegFile.h"
#include "PdfExport.h"
#include "entryfixture.h"
#include "reportfixture.h"
#include "shell.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

// 生成PDF文件 on the entry page: the form's page images in Exportone, its first page as a PDF file in
// Exportpdf named after the payer and the number, the folders as the export leaves them, and its
// refusals and errors.
class TestPdfExport : public QObject
{
    Q_OBJECT

    std::unique_ptr<EntryFixture> f;
    std::unique_ptr<shell::Script> script;

    QString exportOne(const QString& name = {}) const { return f->folder.file(QStringLiteral("Exportone/") + name); }
    QString exportPdf(const QString& name = {}) const { return f->folder.file(QStringLiteral("Exportpdf/") + name); }

    // Every path under a folder, relative to it, sorted; folders end in "/".
    static QStringList tree(const QString& folder)
    {
        QStringList paths;
        const QDir root(folder);
        for (QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
             it.hasNext();) {
            const QFileInfo entry = it.nextFileInfo();
            paths << root.relativeFilePath(entry.filePath()) + (entry.isDir() && !entry.isSymLink() ? "/" : "");
        }
        paths.sort();
        return paths;
    }

    static void makeFile(const QString& path)
    {
        QDir().mkpath(QFileInfo(path).path());
        QVERIFY(writeBytes(path, "left over"));
    }

    void exportForm() { f->page().BitBtn39->click(); }

private slots:
    void init()
    {
        f = std::make_unique<EntryFixture>();
        f->page().StartUp();
        script = std::make_unique<shell::Script>();
    }
    void cleanup()
    {
        script.reset();
        f.reset();
    }

    // The PDF holds the form's first page image, unchanged, on one A4 page; Exportpdf opens.
    void exportWritesTheFormsPdf()
    {
        f->fillForm(QStringLiteral("长沙市财政局"));
        f->form().Edit42.setText(QString());
        exportForm();
        QCOMPARE(script->texts(), QStringList());
        QCOMPARE(f->text(QStringLiteral("Edit42")), QStringLiteral("0"));

        const QString pdf = exportPdf(QStringLiteral("长沙市财政局_1.PDF"));
        QCOMPARE(tree(f->folder.file(QStringLiteral("Exportpdf"))), QStringList{"长沙市财政局_1.PDF"});
        QCOMPARE(tree(exportOne()), QStringList{"10001.jpg"});
        QVERIFY(pdfIsSound(pdf));
        const PdfInfo info = pdfInfo(pdf);
        QCOMPARE(info.pages, 1);
        QCOMPARE(info.pageSize, QSizeF(595, 842));
        const QList<QImage> images = pdfImages(pdf);
        QCOMPARE(images.size(), 1);
        QVERIFY(images.first() == readJpeg(exportOne(QStringLiteral("10001.jpg"))));
        QCOMPARE(f->count("wy_djb_bb"), 1);
        QCOMPARE(f->folder.value(QStringLiteral("select jkdw from wy_djb_bb")), QStringLiteral("长沙市财政局"));

        QCOMPARE(script->waits(), (QList<int>{200, 200, 50}));
        QCOMPARE(script->openedFolders(), QStringList{f->folder.file(QStringLiteral("Exportpdf"))});
    }

    // The same form again replaces its PDF; another form adds its own.
    void exportsReplaceAndAdd()
    {
        f->fillForm(QStringLiteral("长沙市财政局"));
        const QString first = exportPdf(QStringLiteral("长沙市财政局_1.PDF"));
        makeFile(first);
        exportForm();
        QVERIFY(pdfIsSound(first));
        exportForm();
        QCOMPARE(pdfInfo(first).pages, 1);

        f->form().Edit13.setText(QStringLiteral("2"));
        f->fillForm(QStringLiteral("岳阳市林业局"));
        exportForm();
        QCOMPARE(tree(f->folder.file(QStringLiteral("Exportpdf"))),
                 (QStringList{"岳阳市林业局_2.PDF", "长沙市财政局_1.PDF"}));
        QCOMPARE(pdfInfo(exportPdf(QStringLiteral("岳阳市林业局_2.PDF"))).pages, 1);
        QCOMPARE(tree(exportOne()), QStringList{"20001.jpg"});
        QCOMPARE(script->openedFolders().size(), 3);
    }

    // Every file under Exportone goes, at any depth and whatever its case; the folders stay. Hidden
    // folders are not entered, and a link to a folder elsewhere leads nowhere.
    void exportEmptiesExportone()
    {
        const QString outside = f->folder.file(QStringLiteral("outside"));
        makeFile(outside + QStringLiteral("/keep.txt"));
        for (const char* name : {"10001.jpg", "20001.jpg", "UPPER.JPG", ".hidden", "sub/a.txt", "sub/deeper/b.txt",
                                 "sub/deeper/deepest/c.jpg", ".hiddendir/kept.txt"})
            makeFile(exportOne(QLatin1String(name)));
        QVERIFY(QDir().mkpath(exportOne(QStringLiteral("empty"))));
        QVERIFY(QFile::link(outside, exportOne(QStringLiteral("link"))));

        f->fillForm(QStringLiteral("长沙市财政局"));
        exportForm();
        QCOMPARE(tree(exportOne()), (QStringList{".hiddendir/", ".hiddendir/kept.txt", "10001.jpg", "empty/", "link",
                                                 "sub/", "sub/deeper/", "sub/deeper/deepest/"}));
        QCOMPARE(tree(outside), QStringList{"keep.txt"});
    }

    // Exportone made a link to the operator's folder: the export stops before anything is deleted,
    // with an error that names the link, and neither the folder behind it nor its subfolders lose a
    // file; no PDF is written.
    void exportoneThatIsALinkIsNotEmptied()
    {
        const QString operators = f->folder.file(QStringLiteral("my documents"));
        for (const char* name : {"letter.doc", "scan0001.jpg", "sub/photo.jpg"})
            makeFile(operators + QLatin1Char('/') + QLatin1String(name));
        const QString link = f->folder.file(QStringLiteral("Exportone"));
        QVERIFY(QFile::link(operators, link));

        f->fillForm(QStringLiteral("长沙市财政局"));
        exportForm();
        QCOMPARE(script->boxes().size(), 1);
        QCOMPARE(script->boxes().first().kind, shell::Box::Error);
        QVERIFY2(script->boxes().first().text.contains(link), qPrintable(script->boxes().first().text));
        QCOMPARE(tree(operators), (QStringList{"letter.doc", "scan0001.jpg", "sub/", "sub/photo.jpg"}));
        QVERIFY(!QFileInfo::exists(exportPdf(QStringLiteral("长沙市财政局_1.PDF"))));
        QVERIFY(script->openedFolders().isEmpty());
    }

    void listingAndNames()
    {
        QCOMPARE(AppendBackslash(QStringLiteral("/a/b")), QStringLiteral("/a/b/"));
        QCOMPARE(AppendBackslash(QStringLiteral("/a/b/")), QStringLiteral("/a/b/"));
        QVERIFY(IsDotOrDotDot(QStringLiteral(".")) && IsDotOrDotDot(QStringLiteral("..")));
        QVERIFY(!IsDotOrDotDot(QStringLiteral("...")) && !IsDotOrDotDot(QStringLiteral(".a")));

        const QString root = f->folder.file(QStringLiteral("list"));
        makeFile(root + QStringLiteral("/B.txt"));
        makeFile(root + QStringLiteral("/sub/c.txt"));
        QStringList lbfiles2{QStringLiteral("kept")};
        ListFolderFiles(root, lbfiles2);
        const QString p = root + QLatin1Char('/');
        QCOMPARE(lbfiles2, (QStringList{"kept", p + ".", p + "..", p + "B.txt", p + "sub", p + "sub/.", p + "sub/..",
                                        p + "sub/c.txt"}));
    }

    // The checks of the export refuse before the folders are touched; those of the print buffer
    // row after they were prepared. Either way no PDF is written and no folder opens.
    void refusals_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("foldersPrepared");
        QTest::newRow("no payer") << "ComboBox1" << "交款单位不能为空！" << "ComboBox1" << false;
        QTest::newRow("no date") << "Edit1" << "交款日期不能为空！" << "Edit1" << false;
        QTest::newRow("no number") << "Edit13" << "请点击新增按钮！" << "BitBtn39" << true;
    }
    void refusals()
    {
        QFETCH(QString, field);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        QFETCH(bool, foldersPrepared);
        f->fillForm(QStringLiteral("长沙市财政局"));
        f->widget(QStringLiteral("BitBtn39"))->setFocus();
        for (TextField* text : {&f->form().ComboBox1, &f->form().Edit1, &f->form().Edit13})
            if (text->widget()->objectName() == field)
                text->setText(QString());
        exportForm();
        QCOMPARE(script->texts(), QStringList{message});
        QCOMPARE(f->focused(), f->widget(focus));
        QCOMPARE(QFileInfo::exists(exportOne()), foldersPrepared);
        QCOMPARE(QFileInfo::exists(exportPdf()), foldersPrepared);
        QVERIFY(script->openedFolders().isEmpty());
    }

    // Every payer name gives a PDF in Exportpdf: a "/" becomes "_", so that the file never leaves
    // the folder, even where a folder of that name exists; a name too long for the file system is
    // cut to whole characters before "_<number>.PDF". Dots alone and characters that other systems
    // refuse make ordinary names here.
    void payerNamesAndThePdfFolder_data()
    {
        QTest::addColumn<QString>("payer");
        QTest::addColumn<QString>("fileName");
        const QString office = QStringLiteral("湖南省长沙市财政局非税收入征收管理").repeated(8);
        QTest::newRow("slash") << "长沙/财政局" << "长沙_财政局_1.PDF";
        QTest::newRow("two offices") << "株洲/湘潭 联合办" << "株洲_湘潭 联合办_1.PDF";
        QTest::newRow("up and out") << "../出去" << ".._出去_1.PDF";
        QTest::newRow("dots") << ".." << ".._1.PDF";
        QTest::newRow("colon, question mark") << "a:b?" << "a:b?_1.PDF";
        QTest::newRow("80 chinese characters, a file name of 246 bytes") << office.left(80) << office.left(80) + "_1.PDF";
        // 83 characters of 3 bytes and "_1.PDF" fill the 255 bytes of a name.
        QTest::newRow("120 chinese characters, cut to 83") << office.left(120) << office.left(83) + "_1.PDF";
        QTest::newRow("120 characters, a four-byte one across the limit")
            << QStringLiteral("财").repeated(82) + QStringLiteral("𠀀") + QStringLiteral("财").repeated(37)
            << QStringLiteral("财").repeated(82) + "_1.PDF";
    }
    void payerNamesAndThePdfFolder()
    {
        QFETCH(QString, payer);
        QFETCH(QString, fileName);
        QVERIFY(QDir().mkpath(exportPdf(QStringLiteral("长沙"))));
        f->fillForm(payer);
        exportForm();
        QCOMPARE(script->texts(), QStringList());
        QCOMPARE(tree(exportOne()), QStringList{"10001.jpg"});
        QStringList inFolder{fileName, "长沙/"};
        inFolder.sort();
        QCOMPARE(tree(exportPdf()), inFolder);
        QCOMPARE(pdfInfo(exportPdf(fileName)).pages, 1);
        QCOMPARE(script->openedFolders().size(), 1);
    }

    // Exportpdf cannot be made when a file holds its name: the PDF fails with the file error.
    void pdfThatCannotBeWritten()
    {
        makeFile(f->folder.file(QStringLiteral("Exportpdf")));
        f->fillForm(QStringLiteral("长沙市财政局"));
        exportForm();
        const QString path = exportPdf(QStringLiteral("长沙市财政局_1.PDF"));
        QCOMPARE(script->texts().size(), 1);
        QVERIFY2(script->texts().first().startsWith(QStringLiteral("Cannot create file \"%1\". ").arg(path)),
                 qPrintable(script->texts().first()));
        QVERIFY(script->openedFolders().isEmpty());
    }

    // Without a template the report has no page and writes no page image: the PDF fails on the
    // missing image, which the error names.
    void missingTemplate()
    {
        QVERIFY(QFile::remove(f->folder.file(QStringLiteral("report/st.rmf"))));
        f->fillForm(QStringLiteral("长沙市财政局"));
        exportForm();
        QCOMPARE(script->texts().size(), 1);
        const QString image = exportOne(QStringLiteral("10001.jpg"));
        QVERIFY2(script->texts().first().startsWith(QStringLiteral("Cannot open file \"%1\". ").arg(image)),
                 qPrintable(script->texts().first()));
        QCOMPARE(tree(exportOne()), QStringList());
        QCOMPARE(tree(f->folder.file(QStringLiteral("Exportpdf"))), QStringList());
        QVERIFY(script->openedFolders().isEmpty());
    }

    // A click that arrives while the folders are prepared (the export lets pending events run) does
    // not start a second export inside the first.
    void secondClickIsHeldBack()
    {
        f->fillForm(QStringLiteral("长沙市财政局"));
        QPushButton* button = f->page().BitBtn39;
        QMetaObject::invokeMethod(button, &QPushButton::click, Qt::QueuedConnection);
        exportForm();
        QCOMPARE(script->waits(), (QList<int>{200, 200, 50}));
        QCOMPARE(script->openedFolders().size(), 1);
        QCoreApplication::processEvents();
        QCOMPARE(script->openedFolders().size(), 1);
        exportForm();
        QCOMPARE(script->openedFolders().size(), 2);
    }

    // Keys and clicks that the operator gives while the export lets pending events run reach no
    // control: the form keeps its texts and no second export starts.
    void inputDuringTheExportIsDropped()
    {
        f->fillForm(QStringLiteral("长沙市财政局"));
        QLineEdit* remark = f->widget<QLineEdit>(QStringLiteral("Edit14"));
        int acted = 0;
        script->onWait([&](int) {
            if (acted++ > 0)
                return;
            remark->setFocus();
            QTest::keyClicks(remark, QStringLiteral("x"));
            QTest::mouseClick(f->page().BitBtn39, Qt::LeftButton);
        });
        exportForm();
        QVERIFY(acted > 0);
        QCOMPARE(f->text(QStringLiteral("Edit14")), QString());
        QCOMPARE(script->waits(), (QList<int>{200, 200, 50}));
        QCOMPARE(script->openedFolders().size(), 1);
        QTest::keyClicks(remark, QStringLiteral("x"));
        QCOMPARE(f->text(QStringLiteral("Edit14")), QStringLiteral("x"));
    }
};

QTEST_MAIN(TestPdfExport)
#include "tst_pdfexport.moc"
