// A backup of both aliases onto diskettes, swapped by the "user" between
// volumes, and a restore from them give back every table file exactly, with
// the right boxes in the right order.
#include <filesystem>
#include <map>

#include "platform/fat_time.h"
#include "tests/app/app_fixture.h"
#include "tests/app/diskettes.h"
#include "tests/support/status_assertions.h"

namespace app_test {
namespace {

// Backs up both aliases through the main form onto simulated diskettes, damages the tables, and
// restores them through a new form. The box handlers play the user: a prompt makes them swap the
// diskette before they answer, since the job goes on as soon as the box closes. The map of tables
// filled at the start is the reference for contents and file times at the end.
constexpr char kTryAnother[] = "Skúste vložiť inú disketu.";

std::string InsertDisk(int number) {
  return "Vložte disketu č. " + std::to_string(number) + " do mechaniky a stlačte tlačidlo \"OK\".";
}

class RoundTripTest : public AppTest {
 protected:
  struct Table {
    std::string bytes;
    int32_t time;
  };

  void MakeTables() {
    const std::string data = kDataDir;
    const std::string codes = kCodeListDir;
    const int32_t day = platform::MakeFatTime(2003, 6, 1, 17, 45, 12);
    // The data tables hold 2,010,000 incompressible bytes, more than one volume of 1,440,000 and
    // less than two, and the code lists fit on one, so three diskettes are used. The last literal
    // is split because the "e" would otherwise be read as part of the hex escape.
    const std::map<std::string, std::string> contents = {
        {data + "\\ADRESY.DB", Incompressible(900000, 11)},
        {data + "\\ADRESY.PX", Incompressible(150000, 12)},
        {data + "\\FAKTURY.DB", Incompressible(700000, 13)},
        {data + "\\FAKTURY.MB", Incompressible(260000, 14)},
        {data + "\\\xC8ISLA.DB", std::string(50000, 'c')},  // ČISLA.DB
        {codes + "\\MESTA.DB", Incompressible(600000, 15)},
        {codes + "\\MESTA.PX", Incompressible(40000, 16)},
        {codes + "\\STATY.DB",
         "Slovensko;\xC8"
         "esko;"},
    };
    int32_t time = day;
    for (const auto& [path, bytes] : contents) {
      drives_.WriteFile(path, bytes, time);
      tables_[path] = {bytes, time};
      // The date is the upper half of a FAT time, with the day in its lowest bits. Eight tables
      // run from 1 to 8 June, so the day never overflows the month.
      time += 1 << 16;  // a day later each
    }
  }

  std::map<std::string, Table> tables_;
};

TEST_F(RoundTripTest, DisketteBackupAndRestoreGiveBackBothAliasesExactly) {
  MakeTables();
  Diskettes diskettes(drives_);
  int diskette = 1;

  // Backup of the data and the code lists onto diskettes.
  controls().rgTyp->setItemIndex(1);
  // Each prompt puts away the full diskette under the next number: "1" at the request for the
  // second volume, "2" before the code lists. The third raises no prompt and is ejected after the
  // click.
  boxes().SetHandler([&](const platform::ShownBox& box) {
    if (box.text.starts_with("Vložte") || box.text == kTryAnother) {
      diskettes.Eject(std::to_string(diskette++));
    }
    return platform::BoxResult::kOk;
  });
  controls().btZaloha->click();
  diskettes.Eject(std::to_string(diskette));
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{
                            InsertDisk(2), "5 súborov je uložených na zálohovacích disketách.",
                            kTryAnother, "3 súborov je uložených na zálohovacích disketách."}));
  EXPECT_EQ(diskettes.Files("1"), std::vector<std::string>{"Vastor.bck"});
  EXPECT_EQ(diskettes.Files("2"), std::vector<std::string>{"Vastor.002"});
  EXPECT_EQ(diskettes.Files("3"), std::vector<std::string>{"VastorC.bck"});
  for (const char* volume : {"1/Vastor.bck", "2/Vastor.002"}) {
    EXPECT_LE(std::filesystem::file_size(diskettes.Folder("") + volume), 1440000u) << volume;
  }
  ASSERT_TRUE(Closed());

  // The tables change and lose files after the backup.
  for (const auto& [path, table] : tables_) {
    drives_.WriteFile(path, "changed since the backup");
  }
  ASSERT_OK(fs().DeleteFile(std::string(kDataDir) + "\\FAKTURY.MB"));

  // A new run of the program restores both from the diskettes.
  MakeForm(drives_.settings());
  // The boxes of the backup stay recorded, so the restore's own begin at this index.
  const size_t backup_boxes = boxes().Shown().size();
  diskettes.Insert("1");
  // The code lists' archive is on diskette 3, which must be in the drive before the question about
  // continuing is answered yes.
  boxes().SetHandler([&](const platform::ShownBox& box) {
    if (box.text.starts_with("Vložte")) {
      diskettes.Eject("1");
      diskettes.Insert("2");
    } else if (box.text.starts_with("Pokračujeme")) {
      diskettes.Eject("2");
      diskettes.Insert("3");
    }
    return platform::IsYesNo(box.buttons) ? platform::BoxResult::kYes : platform::BoxResult::kOk;
  });
  controls().btRestore->click();
  const std::vector<std::string> texts = BoxTexts();
  const std::vector<std::string> restore_texts(texts.begin() + backup_boxes, texts.end());
  ASSERT_EQ(restore_texts.size(), 5u);
  EXPECT_TRUE(restore_texts[0].starts_with("Dáta zo zálohy pochádzajú z "));
  EXPECT_EQ(restore_texts[1], InsertDisk(2));
  EXPECT_EQ(restore_texts[2], "Súbory zo zálohy boli obnovené.");
  EXPECT_EQ(restore_texts[3], "Pokračujeme rozbaľovaním zálohy číselníkov?");
  EXPECT_EQ(restore_texts[4], "Číselníky boli obnovené zo zálohy.");
  EXPECT_TRUE(Closed());

  for (const auto& [path, table] : tables_) {
    SCOPED_TRACE(path);
    // Comparing inside EXPECT_TRUE keeps hundreds of kilobytes of binary data out of a failure
    // message.
    EXPECT_TRUE(drives_.ReadFile(path) == table.bytes);
    EXPECT_EQ(fs().FileAge(path), table.time);
  }
}

}  // namespace
}  // namespace app_test
