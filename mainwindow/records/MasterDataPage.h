#pragma once

#include <QWidget>

class DataGrid;
class QFrame;
class QGroupBox;
class QLineEdit;
class QPushButton;

// The master-data page "基础数据管理": payer units added through the add-payer dialog, collection
// items added and deleted, operators saved by their code and deleted. Each change reloads the list
// it touched.
class MasterDataPage : public QWidget
{
    Q_OBJECT

public:
    explicit MasterDataPage(QWidget* parent);

    // The page switch to this page: the payer, operator and collection-item lists read anew.
    void ReloadLists();
    // The payer list read anew, also from the add-payer dialog.
    static void ReloadPayers();

    void BitBtn37Click(); // 新增: the add-payer dialog
    void BitBtn27Click(); // items 保存
    void BitBtn36Click(); // items 删除, after a question
    void BitBtn28Click(); // items 删除 beyond the box's edge, without a question
    void BitBtn14Click(); // operators 保存
    void BitBtn15Click(); // operators 删除

    QGroupBox* GroupBox2; // 交款单位维护
    QGroupBox* GroupBox9; // payer units
    QFrame* Panel1;
    QPushButton* BitBtn37; // 新增
    DataGrid* DBGrid2;     // payer units: 交款单位名称
    QGroupBox* GroupBox8;  // 征收项目信息
    QFrame* Panel2;
    QLineEdit* Edit37;     // 征收项目
    QLineEdit* Edit39;     // 单位
    QPushButton* BitBtn27; // 保存
    QPushButton* BitBtn36; // 删除
    QPushButton* BitBtn28; // 删除, beyond the right edge of the box: reached only by Shift+Tab from Edit39
    DataGrid* DBGrid8;     // collection items: 征收项目, 单位
    QGroupBox* GroupBox4;  // 操作人员维护
    QLineEdit* Edit19;     // 用户编号
    QLineEdit* Edit20;     // 名称
    QLineEdit* Edit21;     // 密码
    QPushButton* BitBtn14; // 保存
    QPushButton* BitBtn15; // 删除
    DataGrid* DBGrid4;     // operators: 用户编号, 名称; edited in place

private:
    void buildPayers();
    void buildItems();
    void buildOperators();
    void setTabOrder();
    void connectHandlers();
    // Deletes the current collection item and reads the list anew.
    void deleteCurrentItem();
};
