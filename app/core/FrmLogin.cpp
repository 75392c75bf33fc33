/*
 * Runs the login dialog. The constructor builds the widgets, then loads the titles, the client
 * settings and the remembered account set. OkClicked and PassClicked both go through Login, which
 * checks the fields, copies the chosen account record and the credentials into the global UserInfo
 * and calls UserLogin. OkClicked then writes the settings and accepts, while PassClicked opens the
 * password dialog. The combo's entries follow the order of the records in list_, so a combo index
 * also selects a record.
 */
#include "FrmLogin.h"

#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>

#include "ClientSettings.h"
#include "DataClient.h"
#include "ImageLists.h"
#include "LoginDialogs.h"
#include "MessageService.h"
#include "ModalValue.h"
#include "SilentAbort.h"
#include "TextRoutines.h"
#include "UserInfo.h"
#include "XorScramble.h"
#include "text/Strings.h"

namespace fis::app {

// Shown in the login window's title and answered by GetProgramVersion.
const char* const kProgramVersion = "0.1.0.0";

namespace {

// The static is created on first use. The loader must be set before a TFrmLogin is constructed,
// because the constructor is where it is called.
TitleLoader& titleLoader() {
  static TitleLoader l;
  return l;
}

struct LoginText {
  const char* name;
  const char* zh;
  const char* en;
};
// Each name is matched against a widget's object name in SetTexts. A row that matches no widget is
// passed over without an error, so renaming a widget means renaming its row.
constexpr LoginText kLoginTexts[] = {
    {"RzLblModPass", "修改密码", "Change Password"},
    {"RzLblUser", "用户名", "User Name"},
    {"RzLblPass", "密  码", "Password"},
    {"RzLblAcct", "账  套", "DataBase"},
    {"RzBtnOK", "确定", "OK"},
    {"RzBtnCancel", "取消", "Cancel"},
    {"RzLblScreen", "（最佳显示效果：分辨率1024*768）", "(Best Effect:1024*768)"},
    {"RzLblCommsSet", "网络配置", "Communication Config"},
};

// A combo box that tells before its list opens, by mouse or by keyboard (F4, Alt+Down).
class DropDownCombo : public QComboBox {
 public:
  DropDownCombo(QWidget* parent, std::function<void()> onDropDown) : QComboBox(parent), onDropDown_(std::move(onDropDown)) {}
  void showPopup() override {
    // The callback runs before the list opens, so that entries it adds are already shown in it.
    if (onDropDown_) onDropDown_();
    QComboBox::showPopup();
  }

 private:
  std::function<void()> onDropDown_;
};

// The built-in banner: the product title on a blue gradient.
QPixmap builtinBanner(const QString& title) {
  QPixmap pm(420, 110);
  QPainter p(&pm);
  QLinearGradient g(0, 0, 420, 110);
  g.setColorAt(0, QColor(0x10, 0x3C, 0x8C));
  g.setColorAt(1, QColor(0x4A, 0x90, 0xD9));
  // A new QPixmap has undefined contents, so the gradient must cover all of it before the title is
  // drawn.
  p.fillRect(pm.rect(), g);
  p.setPen(Qt::white);
  QFont f = p.font();
  f.setPointSize(20);
  f.setBold(true);
  p.setFont(f);
  p.drawText(pm.rect().adjusted(24, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, title);
  return pm;
}

}  // namespace

void setTitleLoader(TitleLoader loader) { titleLoader() = std::move(loader); }

TFrmLogin::TFrmLogin(const std::string& configFolder, QWidget* parent)
    : QDialog(parent), configFolder_(configFolder), iniPath_(clientIniPath(configFolder)) {
  setObjectName("FrmLogin");
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  imgLog_ = new QLabel(this);
  imgLog_->setObjectName("ImgLog");
  imgLog_->setPixmap(builtinBanner(QString::fromUtf8("财税分析评估")));
  // Stays hidden until the first showEvent.
  imgLog_->setVisible(false);
  outer->addWidget(imgLog_);

  auto* body = new QWidget(this);
  body->setStyleSheet("QWidget#Body { background: #1F4E8C; } QLabel { color: white; }");
  body->setObjectName("Body");
  auto* grid = new QGridLayout(body);
  grid->setContentsMargins(40, 16, 40, 8);
  lblAcct_ = new QLabel("账  套", body);
  lblAcct_->setObjectName("RzLblAcct");
  lblUser_ = new QLabel("用户名", body);
  lblUser_->setObjectName("RzLblUser");
  lblPass_ = new QLabel("密  码", body);
  lblPass_->setObjectName("RzLblPass");
  cmbAcct_ = new DropDownCombo(body, [this] {
    // The list is fetched only while the combo is empty. A fetch that throws leaves it empty, so
    // the next opening tries again.
    if (cmbAcct_->count() == 0) guarded([this] { LoadAccountSets(); });
  });
  cmbAcct_->setObjectName("RzCmbAcct");
  cmbAcct_->setMinimumWidth(220);
  editUser_ = new QLineEdit("admin", body);
  editUser_->setObjectName("RzEditUser");
  editPass_ = new QLineEdit(body);
  editPass_->setObjectName("RzEditPass");
  editPass_->setEchoMode(QLineEdit::Password);
  grid->addWidget(lblAcct_, 0, 0);
  grid->addWidget(cmbAcct_, 0, 1, 1, 2);
  grid->addWidget(lblUser_, 1, 0);
  grid->addWidget(editUser_, 1, 1, 1, 2);
  grid->addWidget(lblPass_, 2, 0);
  grid->addWidget(editPass_, 2, 1, 1, 2);
  lblModPass_ = new QLabel("修改密码", body);
  lblModPass_->setObjectName("RzLblModPass");
  lblModPass_->setCursor(Qt::PointingHandCursor);
  lblCommsSet_ = new QLabel("配置网络", body);
  lblCommsSet_->setObjectName("RzLblCommsSet");
  lblCommsSet_->setCursor(Qt::PointingHandCursor);
  imgLang_ = new QLabel("文/A", body);
  imgLang_->setObjectName("ImgLang");
  imgLang_->setCursor(Qt::PointingHandCursor);
  // The text set above stays when no picture is obtained.
  if (QPixmap lang; GetToolbarBitmap(toolbar::kLanguage, lang), !lang.isNull()) imgLang_->setPixmap(lang);
  auto* links = new QHBoxLayout();
  links->addWidget(lblModPass_);
  links->addSpacing(16);
  links->addWidget(lblCommsSet_);
  links->addStretch();
  links->addWidget(imgLang_);
  grid->addLayout(links, 3, 0, 1, 3);
  btnOK_ = new QPushButton("确定", body);
  btnOK_->setObjectName("RzBtnOK");
  btnOK_->setAutoDefault(false);
  btnCancel_ = new QPushButton("取消", body);
  btnCancel_->setObjectName("RzBtnCancel");
  btnCancel_->setAutoDefault(false);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  buttons->addWidget(btnOK_);
  buttons->addWidget(btnCancel_);
  grid->addLayout(buttons, 4, 0, 1, 3);
  lblScreen_ = new QLabel("（最佳显示效果：分辨率1024*768）", body);
  lblScreen_->setObjectName("RzLblScreen");
  grid->addWidget(lblScreen_, 5, 0, 1, 3, Qt::AlignRight);
  outer->addWidget(body, 1);

  // Enter in the fields moves on; on a focused button it presses the button.
  for (QWidget* w : {static_cast<QWidget*>(cmbAcct_), static_cast<QWidget*>(editUser_), static_cast<QWidget*>(editPass_),
                     static_cast<QWidget*>(btnOK_), static_cast<QWidget*>(btnCancel_)})
    w->installEventFilter(this);
  // A QLabel has no clicked signal, so eventFilter turns mouse releases on these three into
  // commands.
  for (QLabel* l : {lblModPass_, lblCommsSet_, imgLang_}) l->installEventFilter(this);
  connect(btnOK_, &QPushButton::clicked, this, [this] { OkClicked(); });
  connect(btnCancel_, &QPushButton::clicked, this, [this] { reject(); });

  // Creation: title file, settings, language, remembered account set.
  if (titleLoader()) {
    try {
      titles_ = titleLoader()(configFolder_ + "/TitleInfo.Dat");
    } catch (const std::exception&) {
      // Without titles, SetTexts keeps the built-in banner and leaves MsgCaption alone.
      titles_.clear();
    }
  }
  const ClientSettings cs = ClientSettings::load(iniPath_);
  applyClientSettings(cs, systemLanguageId());
  // Keeps the language as stored, since writeSettings must tell a stored 0 from the language in
  // use.
  settingsLang_ = cs.DefLng;
  if (!cs.User.empty()) editUser_->setText(QString::fromStdString(cs.User));
  SetTexts(UserInfo.LangID);
  if (!UserInfo.DBToken.empty()) {
    guarded([this] { LoadAccountSets(); });
    // findText answers -1 for a name that is not in the list, which leaves no account set
    // selected.
    const int idx = cmbAcct_->findText(QString::fromStdString(UserInfo.DBToken));
    cmbAcct_->setCurrentIndex(idx);
  } else {
    cmbAcct_->setCurrentIndex(-1);
  }
  imgLang_->setVisible(false);
  resize(420, 330);
}

void TFrmLogin::SetTexts(int langId) {
  // Only these two languages have texts; for any other id the dialog stays as it is.
  if (langId != 2052 && langId != 1033) return;
  for (const TitleRow& t : titles_) {
    if (t.langId != langId) continue;
    // The session holds the XorScramble form of the title, so a plain string must not be assigned
    // here.
    session().MsgCaption = XorScramble(text::trim(t.title));
    // A logo of 100 bytes or less is ignored, and one that Qt cannot decode leaves the current
    // banner in place.
    if (t.logo.size() > 100) {
      QPixmap pm;
      if (pm.loadFromData(t.logo.data(), static_cast<uint>(t.logo.size()))) imgLog_->setPixmap(pm);
    }
    // The first title row of the language wins; later ones are not looked at.
    break;
  }
  const bool en = langId == 1033;
  for (const auto& t : kLoginTexts) {
    const QString s = QString::fromUtf8(en ? t.en : t.zh);
    // A row may name a label or a button. findChild answers null for the wrong type, so only the
    // fitting lookup takes effect.
    if (auto* l = findChild<QLabel*>(t.name)) l->setText(s);
    if (auto* b = findChild<QPushButton*>(t.name)) b->setText(s);
  }
  setWindowTitle(QString::fromStdString(GetMsgCaption() + "-" + kProgramVersion + (en ? " Login" : " 登陆")));
}

void TFrmLogin::LoadAccountSets() {
  // A list already held is used again. To force a new fetch, list_ must be emptied first, as
  // CommsClicked does.
  if (!VarHasValue(list_)) list_ = GetDBConfig();
  if (!VarHasValue(list_) || !list_.isArray()) return;
  cmbAcct_->clear();
  const int n = list_.countedSize();
  // The array need not start at 0: with a low bound of 1 and n = 3, the elements 1, 2 and 3 become
  // the entries 0, 1 and 2.
  for (int i = 0; i < n; ++i) cmbAcct_->addItem(QString::fromStdString(AccountSetEntry(list_.at(list_.lowBound() + i))));
  // Qt selects the first entry added to an empty combo, so the selection is cleared to make the
  // user choose.
  cmbAcct_->setCurrentIndex(-1);
}

bool TFrmLogin::Login() {
  std::vector<RequiredField> req;
  // With nothing selected, an empty string is passed as the account set's value.
  AddRequiredField(req, lblAcct_->text().toStdString(), 1,
                   cmbAcct_->currentIndex() >= 0 ? cmbAcct_->currentText().toStdString() : std::string());
  AddRequiredField(req, lblUser_->text().toStdString(), 0, editUser_->text().trimmed().toStdString());
  CheckRequiredFields(req, true);
  UserInfo.AcctSetIndex = cmbAcct_->currentIndex();
  MakeDBToken(UserInfo.AcctSetIndex);
  if (list_.isArray() && UserInfo.AcctSetIndex < list_.countedSize()) {
    const Variant& rec = list_.at(list_.lowBound() + UserInfo.AcctSetIndex);
    // Reads field i counted from the record's low bound, or an empty string when the record is too
    // short: with bounds 0 to 4, item(6) is empty. The sum is made in 64 bits so that it cannot
    // overflow.
    auto item = [&](int i) {
      return rec.isArray() && static_cast<int64_t>(rec.lowBound()) + i <= rec.highBound()
                 ? rec.at(rec.lowBound() + i).toStringOr()
                 : std::string();
    };
    SetFireBirdFlag(item(6));
    UserInfo.AcctServer = item(0);
    UserInfo.AcctDataEntry = item(1);
    UserInfo.AcctSysUser = item(2);
    UserInfo.AcctSysPsw = item(3);
    UserInfo.AcctSetName = item(4);
  }
  UserInfo.UserCode = editUser_->text().trimmed().toStdString();
  // The password is taken exactly as typed, while the user name is trimmed.
  UserInfo.UserPass = editPass_->text().toStdString();
  // UserLogin gets no arguments, so UserInfo has to be filled before this call.
  return UserLogin();
}

void TFrmLogin::writeSettings() {
  // With no account sets loaded, nothing is saved, so the stored DefDB is not overwritten with an
  // empty name.
  if (cmbAcct_->count() == 0) return;
  // Starts from the stored settings, so that a field not assigned below keeps its value.
  ClientSettings cs = ClientSettings::load(iniPath_);
  cs.User = editUser_->text().trimmed().toStdString();
  cs.Host = UserInfo.Host;
  cs.ConPort = UserInfo.ConPort;
  cs.ConType = UserInfo.ConType;
  cs.DefDB = cmbAcct_->currentText().toStdString();
  // A stored 0 stays 0 until the user confirms a language. With 0 stored and English confirmed,
  // 1033 is written; with 2052 stored, the language in use is written.
  cs.DefLng = settingsLang_ == 0 && !langChosen_ ? 0 : UserInfo.LangID;
  cs.Remote = UserInfo.IsRemote ? 1 : 0;
  cs.save(iniPath_);
}

void TFrmLogin::OkClicked() {
  guarded([this] {
    // The next steps rely on abortOperation not returning; otherwise a failed login would be saved
    // and accepted.
    if (!Login()) abortOperation();
    writeSettings();
    accept();
  });
}

void TFrmLogin::PassClicked() {
  guarded([this] {
    // The password dialog opens only after a login with the entered fields has succeeded. The
    // login dialog stays open behind it, and no settings are written.
    if (!Login()) abortOperation();
    ShowModalFormEx(new TFrmChgPass(this), Variant(editUser_->text().trimmed().toStdString()));
  });
}

void TFrmLogin::CommsClicked() {
  guarded([this] {
    if (ShowModalFormEx(new TFrmCommsSet(this), Variant()) != QDialog::Accepted) return;
    cmbAcct_->clear();
    // The old list belongs to the former connection settings; emptying it makes LoadAccountSets
    // fetch again.
    list_ = Variant();
    // The combo was just cleared and has no current text, so DBToken decides whether to fetch now
    // or when the list is next opened.
    if (!cmbAcct_->currentText().isEmpty() || !UserInfo.DBToken.empty()) LoadAccountSets();
  });
}

void TFrmLogin::LangClicked() {
  guarded([this] {
    const int before = UserInfo.LangID;
    // Set even when the same language is confirmed, so that writeSettings stores it in place of 0.
    if (ShowModalFormEx(new TFrmLng(this), Variant()) == QDialog::Accepted) langChosen_ = true;
    if (UserInfo.LangID != before) SetTexts(UserInfo.LangID);
  });
}

void TFrmLogin::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // The banner is revealed on the first showing only; the choice of focus below is made on every
  // showing.
  if (!activated_) {
    activated_ = true;
    imgLog_->setVisible(true);
  }
  // Focus goes to the first field that still needs input: the account set, then the user name,
  // then the password.
  if (cmbAcct_->currentIndex() >= 0 && !editUser_->text().isEmpty())
    editPass_->setFocus();
  else if (cmbAcct_->currentIndex() >= 0)
    editUser_->setFocus();
  else
    cmbAcct_->setFocus();
}

bool TFrmLogin::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    const auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      if (auto* b = qobject_cast<QPushButton*>(o)) b->click();
      else focusNextChild();
      // Consumes Enter, so that the field or the dialog does not act on it as well.
      return true;
    }
  } else if (e->type() == QEvent::MouseButtonRelease) {
    if (o == lblModPass_) PassClicked();
    if (o == lblCommsSet_) CommsClicked();
    if (o == imgLang_) LangClicked();
  } else if (e->type() == QEvent::Enter && o == lblCommsSet_) {
    lblCommsSet_->setStyleSheet("color: yellow;");
  } else if (e->type() == QEvent::Leave && o == lblCommsSet_) {
    // A style sheet set on the label itself outranks the body's, so white has to be written back
    // here.
    lblCommsSet_->setStyleSheet("color: white;");
  }
  return QDialog::eventFilter(o, e);
}

}  // namespace fis::app
