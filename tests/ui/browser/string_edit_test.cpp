// Editable values and the delayed, asynchronous name validation.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>

#include <memory>

#include "fake_backends.h"
#include "ui/browser/string_edit.h"

namespace {

using namespace vl::ampora::qt;
using Error = QBrowserStringEditModel::Error;

TEST(UserEditableString, TellsUserEditsFromOwnerChanges) {
  UserEditableString text;
  QSignalSpy changed(&text, &UserEditableString::valueChanged);
  QSignalSpy edited(&text, &UserEditableString::valueEdited);
  text.editValue("");
  EXPECT_EQ(changed.count() + edited.count(), 0) << "the current text";
  text.setValue("owner");
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(edited.count(), 0);
  text.setProperty("value", "user");  // QML writes the property
  EXPECT_EQ(changed.count(), 2);
  EXPECT_EQ(edited.count(), 1);
  EXPECT_EQ(text.value(), "user");
}

TEST(UserEditableBool, ReportsWishesWithoutChangingItself) {
  UserEditableBool flag;
  QSignalSpy changed(&flag, &UserEditableBool::valueChanged);
  QSignalSpy edited(&flag, &UserEditableBool::valueEdited);
  flag.dispatchToggle();
  ASSERT_EQ(edited.count(), 1);
  EXPECT_TRUE(edited.at(0).at(0).toBool());
  EXPECT_FALSE(flag.value()) << "an owner that ignores the wish keeps the old state";
  flag.setValue(true);
  flag.setValue(true);
  EXPECT_EQ(changed.count(), 1);
  flag.dispatchToggle();
  EXPECT_FALSE(edited.at(1).at(0).toBool());
}

// A name field wired like the info panel's preset name: the edit model's
// functions send rename and check requests to the fake library.
struct NameField {
  ampora_test::FakeLibrary library;
  BrowserBackends backends = library.backends();
  std::vector<QString> applied;
  std::optional<StringEditError> refuseEdits;
  QBrowserStringEditModel model{
      [this](const QString& name, QBrowserStringEditModel::ErrorCallback done) {
        applied.push_back(name);
        done(refuseEdits);
      },
      [this](const QString& name, QBrowserStringEditModel::ErrorCallback done) {
        backends.metadata.checkRename({QVariant(1), name}, [done](const Error& e) { done(e); });
      }};
  QBrowserStringValidator validator;

  NameField() {
    validator.setModel(&model);
    validator.setUnavailableMessage("File name already exists");
    validator.setInvalidMessage("You have entered unsupported characters");
    validator.setEmptyMessage("Enter a name");
    validator.setTooLongMessage("Preset name is too long");
  }
  QValidator::State type(QString text) {
    int pos = text.size();
    return validator.validate(text, pos);
  }
  // Waits for the delayed check's answer.
  bool answered() {
    QSignalSpy spy(&validator, &QBrowserStringValidator::stateChanged);
    return spy.wait(3000);
  }
};

TEST(StringValidator, KeystrokesWithinTheDelayMakeOneCheckOfTheLastText) {
  NameField field;
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(field.type("a"), QValidator::Intermediate);
  EXPECT_EQ(field.type("ab"), QValidator::Intermediate);
  EXPECT_EQ(field.type("abc"), QValidator::Intermediate);
  ASSERT_LT(clock.elapsed(), QBrowserStringValidator::kDelayMs);
  EXPECT_TRUE(field.validator.validating());
  EXPECT_FALSE(field.validator.showError());
  EXPECT_TRUE(field.library.checkedNames.empty());

  ASSERT_TRUE(field.answered());
  EXPECT_GE(clock.elapsed(), QBrowserStringValidator::kDelayMs - 50) << "not before the delay";
  EXPECT_EQ(field.library.checkedNames, std::vector<QString>{"abc"});
  EXPECT_EQ(field.validator.state(), QValidator::Acceptable);
  EXPECT_FALSE(field.validator.validating());
  EXPECT_EQ(field.type("abc"), QValidator::Acceptable) << "the same text is not checked again";
}

TEST(StringValidator, RefusalsBecomeTheStateAndTheMessage) {
  struct Case {
    QString typed;
    QValidator::State state;
    QString message;
  };
  NameField field;
  field.library.presetNames = {"Taken"};
  const QString hundred(100, 'x');
  const std::vector<Case> cases{
      {hundred + "y", QValidator::Invalid, "Preset name is too long"}, {hundred, QValidator::Acceptable, ""},
      {"Taken", QValidator::Invalid, "File name already exists"},      {"   ", QValidator::Invalid, "Enter a name"},
      {" Taken ", QValidator::Invalid, "File name already exists"},
  };
  for (const Case& c : cases) {
    field.type(c.typed);
    ASSERT_TRUE(field.answered()) << c.typed.toStdString();
    EXPECT_EQ(field.validator.state(), c.state) << c.typed.toStdString();
    EXPECT_EQ(field.validator.errorMessage(), c.message) << c.typed.toStdString();
    EXPECT_EQ(field.validator.showError(), !c.message.isEmpty()) << c.typed.toStdString();
  }
}

TEST(StringValidator, AnUnknownRefusalIsInvalidWithoutAMessage) {
  QBrowserStringEditModel model(
      nullptr, [](const QString&, QBrowserStringEditModel::ErrorCallback done) { done(StringEditError::Unknown); });
  QBrowserStringValidator validator;
  validator.setTooLongMessage("Preset name is too long");
  validator.setModel(&model);
  QString text = "x";
  int pos = 1;
  validator.validate(text, pos);
  QSignalSpy state(&validator, &QBrowserStringValidator::stateChanged);
  ASSERT_TRUE(state.wait(3000));
  EXPECT_EQ(validator.state(), QValidator::Invalid);
  EXPECT_FALSE(validator.showError());
  EXPECT_TRUE(validator.errorMessage().isEmpty());
}

TEST(StringValidator, WithoutAModelBecomesAcceptableAfterTheDelay) {
  QBrowserStringValidator validator;
  QString text = "anything";
  int pos = 0;
  EXPECT_EQ(validator.validate(text, pos), QValidator::Intermediate);
  QSignalSpy state(&validator, &QBrowserStringValidator::stateChanged);
  ASSERT_TRUE(state.wait(3000));
  EXPECT_EQ(validator.state(), QValidator::Acceptable);
}

TEST(StringEditModel, ChecksAndAppliesTheSimplifiedName) {
  NameField field;
  field.type(" a  b ");
  ASSERT_TRUE(field.answered());
  EXPECT_EQ(field.library.checkedNames, std::vector<QString>{"a b"});

  field.model.edit("\t new   name ");
  EXPECT_EQ(field.applied, std::vector<QString>{"new name"});

  // A refused edit reaches the validator like a refused check.
  QSignalSpy refused(&field.model, &QBrowserStringEditModel::stringEditError);
  field.refuseEdits = StringEditError::Unavailable;
  field.model.edit("Taken");
  ASSERT_EQ(refused.count(), 1);
  EXPECT_EQ(refused.at(0).at(0).value<Error>(), Error(StringEditError::Unavailable));
  EXPECT_EQ(field.validator.state(), QValidator::Invalid);
  EXPECT_EQ(field.validator.errorMessage(), "File name already exists");
}

TEST(StringEditModel, TagNamesUpTo24CharactersPass) {
  ampora_test::FakeLibrary library;
  const BrowserBackends backends = library.backends();
  QBrowserStringEditModel tags(nullptr, [&](const QString& name, QBrowserStringEditModel::ErrorCallback done) {
    backends.metadata.checkTagEdit({QVariant("genres"), name}, [done](const Error& e) { done(e); });
  });
  std::vector<Error> answers;
  for (const QString& name : {QString(24, 't'), QString(25, 't'), QString(" ") + QString(24, 't') + " "})
    tags.check(name, [&answers](const Error& e) { answers.push_back(e); });
  EXPECT_EQ(answers, (std::vector<Error>{std::nullopt, StringEditError::TooLong, std::nullopt}));
}

TEST(StringValidator, AReplacedModelNoLongerReachesIt) {
  NameField field;
  QBrowserStringEditModel other(nullptr, nullptr);
  QSignalSpy modelChanged(&field.validator, &QBrowserStringValidator::modelChanged);
  field.validator.setModel(&field.model);
  EXPECT_EQ(modelChanged.count(), 0);
  field.validator.setModel(&other);
  EXPECT_EQ(modelChanged.count(), 1);

  field.refuseEdits = StringEditError::TooLong;
  field.model.edit("late");
  EXPECT_EQ(field.validator.state(), QValidator::Acceptable) << "the old model's error is ignored";

  {
    QBrowserStringEditModel shortLived(nullptr, nullptr);
    field.validator.setModel(&shortLived);
  }
  EXPECT_EQ(field.validator.model(), nullptr);
}

TEST(StringValidator, AnAnswerAfterTheValidatorIsGoneIsDropped) {
  std::vector<QBrowserStringEditModel::ErrorCallback> outstanding;
  QBrowserStringEditModel model(nullptr, [&](const QString&, QBrowserStringEditModel::ErrorCallback done) {
    outstanding.push_back(std::move(done));
  });
  {
    QBrowserStringValidator validator;
    validator.setModel(&model);
    QString text = "x";
    int pos = 0;
    validator.validate(text, pos);
    QSignalSpy state(&validator, &QBrowserStringValidator::stateChanged);
    QElapsedTimer clock;
    clock.start();
    while (outstanding.empty() && clock.elapsed() < 3000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(outstanding.size(), 1u);
  }
  // AddressSanitizer reports a use of the destroyed validator.
  outstanding.front()(StringEditError::Empty);
}

}  // namespace
