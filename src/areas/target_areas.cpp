#include "areas/target_areas.h"

#include <vector>

#include "areas/find_on_path.h"
#include "areas/visible_text.h"
#include "platform/fatal.h"

namespace vxq::areas {

int32_t FindArea(PatchFile& file, const std::string& id) {
  std::string pattern(1, static_cast<char>(id.size()));
  pattern += id;
  if (!file.FindString(reinterpret_cast<const uint8_t*>(pattern.data()), pattern.size(), 0)) {
    file.TakeError();
    platform::Fatal("ID string (" + id + ") not found");
  }
  return file.Position() + static_cast<int32_t>(pattern.size());
}

void LocateTarget(Installer& inst, std::ostream& out, platform::OpenMode mode) {
  out << "Locating " << VisibleText(inst.target_name) << "..." << std::endl;
  if (!FindOnPath(inst.target_name, inst.own_directory))
    platform::Fatal(VisibleText(inst.target_name) + " not found");
  inst.target = std::make_unique<PatchFile>();
  if (!inst.target->Open(inst.target_name, mode)) {
    inst.target.reset();
    platform::Fatal("Unable to open " + VisibleText(inst.target_name));
  }
  out << "Initializing ..." << std::endl;
  inst.main_data_position = FindArea(*inst.target, kMainAreaId);
  inst.screen_data_position = FindArea(*inst.target, kScreenAreaId);
}

void ReadAreas(Installer& inst) {
  PatchFile& f = *inst.target;
  // Read into copies, so the records keep their values whatever a failed read left.
  MainRecord main{};
  ScreenRecord screen{};
  f.ReadAt(inst.main_data_position, main.data(), main.size());
  if (f.TakeError() != 0) platform::Fatal("Error reading from " + VisibleText(inst.target_name));
  f.ReadAt(inst.screen_data_position, screen.data(), screen.size());
  if (f.TakeError() != 0) platform::Fatal("Error reading from " + VisibleText(inst.target_name));
  inst.main_record = main;
  inst.screen_record = screen;
}

bool TargetOpen(const Installer& inst) { return inst.target && inst.target->IsOpen(); }

FileResult WriteRecordsToTarget(Installer& inst) {
  const FileResult write_error{Outcome::kFailed, {"Error writing to EXE file"}};
  if (!TargetOpen(inst)) return write_error;
  PatchFile& f = *inst.target;
  // Each operation replaces the last error, so take it after each one: a failed first
  // write must not hide behind a good second one.
  // A write that stops part-way would leave a torn record in the reader: the old bytes,
  // read first, go back over it.
  auto write_area = [&f](int32_t pos, const uint8_t* data, size_t count) {
    std::vector<uint8_t> old(count);
    f.ReadAt(pos, old.data(), count);
    if (f.TakeError() != 0) return false;
    f.WriteAt(pos, data, count);
    if (f.TakeError() == 0) return true;
    f.WriteAt(pos, old.data(), count);
    f.TakeError();
    return false;
  };
  bool failed = false;
  failed |= !write_area(inst.main_data_position, inst.main_record.data(), inst.main_record.size());
  failed |=
      !write_area(inst.screen_data_position, inst.screen_record.data(), inst.screen_record.size());
  f.Sync();
  failed |= f.TakeError() != 0;
  // The file is closed whatever the writes came to.
  f.Close();
  failed |= f.TakeError() != 0;
  return failed ? write_error : FileResult{};
}

}  // namespace vxq::areas
