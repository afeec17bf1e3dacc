// Writes three files of DIR as one batch (A patched, B replaced whole, C cut and given a
// tail), so the tests can kill it or make its calls fail from outside. Prints the result:
// "code N changed C written NAME,NAME" and exits 0 when the batch went through.
#include <cstdio>
#include <string>

#include "platform/safe_write.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  using vxq::platform::FileEdit;
  const std::string dir = argv[1];
  vxq::platform::WriteSession session;
  vxq::platform::BatchResult result;
  int rc = 0;
  {
    vxq::platform::WriteBatch batch(&session);
    rc = batch.Add(dir + "/A", FileEdit::OfOldFile().Put(3, {'n', 'e', 'w'}));
    if (rc == 0) rc = batch.Add(dir + "/B", FileEdit::WholeBytes({'n', 'e', 'w', ' ', 'B'}));
    if (rc == 0) rc = batch.Add(dir + "/C", FileEdit::OfOldFile().Resize(2).Append({'!', '!'}));
    rc = batch.Commit(&result);
  }
  std::string written;
  for (const std::string& w : result.written)
    written += (written.empty() ? "" : ",") + w.substr(w.rfind('/') + 1);
  std::printf("code %d changed %d written %s\n", rc, result.changed ? 1 : 0, written.c_str());
  return rc == 0 ? 0 : 1;
}
