// Saving into a folder that a clinic shares: the file keeps who may use it
// and all of its names, and nothing but a regular file is ever replaced.
// Owners, groups and other users are real: the tests that need them run as
// root and give the save to a child process of another user.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <vector>

#include "core/ClientRecord.h"
#include "core/FileError.h"
#include "core/TextFields.h"
#include "tests/support/TempDir.h"

namespace vorn {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

constexpr uid_t Colleague = 12345;  // a user with no entry of its own, as on another workstation
constexpr uid_t Nobody = 65534;
constexpr gid_t Staff = 50;
constexpr gid_t OtherGroup = 12346;

#define SKIP_UNLESS_ROOT()                                             \
  if (::geteuid() != 0) {                                              \
    std::printf("SKIPPED: needs root to make files of other users\n"); \
    GTEST_SKIP() << "needs root";                                      \
  }

struct stat StatOf(const std::string& path) {
  struct stat info {};
  ::lstat(path.c_str(), &info);
  return info;
}

std::size_t FilesIn(const std::string& folder) {
  return std::distance(std::filesystem::directory_iterator(folder), {});
}

std::string SaveNewRecord(const std::string& path) {
  NewClientRecord();
  WriteTextField(ClientRecord.LastName, "Saved");
  std::string said;
  try {
    for (const std::string& warning : WriteClientFile(path)) said += warning + "\n";
  } catch (const EFileError& error) {
    said = "error: " + error.Reason;
  }
  return said;
}

// What a save said when `uid`, a member of `groups`, made it: its warnings,
// or "error: " and the reason.
std::string SaveAsUser(uid_t uid, std::vector<gid_t> groups, const std::string& path) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return "no pipe";
  pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeEnds[0]);
    bool ok = ::setgroups(groups.size(), groups.data()) == 0 && ::setgid(groups.front()) == 0 && ::setuid(uid) == 0;
    std::string said = ok ? SaveNewRecord(path) : "cannot become the user";
    ssize_t written = ::write(pipeEnds[1], said.data(), said.size());
    ::_exit(written == static_cast<ssize_t>(said.size()) ? 0 : 1);
  }
  ::close(pipeEnds[1]);
  std::string said;
  char buffer[512];
  for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) said.append(buffer, n);
  ::close(pipeEnds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return said;
}

class SharedFolderSaveTest : public ::testing::Test {
 protected:
  void SetUp() override { ::chmod(Dir.Path().c_str(), 0777); }
  std::string Old(const std::string& name, mode_t mode, uid_t owner = 0, gid_t group = 0) {
    std::string path = Dir.File(name);
    WriteBytes(path, "old record");
    EXPECT_EQ(::chown(path.c_str(), owner, group), 0);
    EXPECT_EQ(::chmod(path.c_str(), mode), 0);
    return path;
  }
  TempDir Dir;
};

TEST_F(SharedFolderSaveTest, OnlyARegularFileIsReplaced) {
  std::string fifo = Dir.File("fifo.VRN"), socket = Dir.File("socket.VRN"), device = Dir.File("device.VRN");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  struct Case {
    std::string Path;
    mode_t Kind;
    const char* Reason;
  };
  std::vector<Case> cases = {{fifo, S_IFIFO, "it is a FIFO"}, {socket, S_IFSOCK, "it is a socket"}};
  if (::geteuid() == 0 && ::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0)
    cases.push_back({device, S_IFCHR, "it is a character device"});
  else
    std::printf("SKIPPED: the character device case needs root\n");
  std::filesystem::create_symlink(fifo, Dir.File("link-to-fifo.VRN"));
  cases.push_back({Dir.File("link-to-fifo.VRN"), S_IFLNK, "it is a FIFO"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path);
    EXPECT_EQ(SaveNewRecord(c.Path), std::string("error: Not a regular file: ") + c.Reason);
    EXPECT_EQ(StatOf(c.Path).st_mode & S_IFMT, c.Kind);
  }
  ::close(fd);
  EXPECT_EQ(FilesIn(Dir.Path()), cases.size());
}

TEST_F(SharedFolderSaveTest, RootKeepsOwnerGroupAndPermissions) {
  SKIP_UNLESS_ROOT();
  std::string path = Old("p.VRN", 0660, Nobody, Staff);
  EXPECT_EQ(SaveNewRecord(path), "");
  struct stat info = StatOf(path);
  EXPECT_EQ(info.st_uid, Nobody);
  EXPECT_EQ(info.st_gid, Staff);
  EXPECT_EQ(info.st_mode & 07777, 0660u);
  EXPECT_EQ(ReadBytes(path).size(), ClientRecordSize);
}

// A member of the file's group may keep the group but not the owner: the
// save goes through and says what changed.
TEST_F(SharedFolderSaveTest, AMemberKeepsTheGroupAndHearsTheOwnerChanges) {
  SKIP_UNLESS_ROOT();
  std::string path = Old("p.VRN", 0660, Nobody, Staff);
  EXPECT_EQ(SaveAsUser(Colleague, {OtherGroup, Staff}, path),
            "its owner changes from nobody to 12345, since only the administrator may give a file to another user\n");
  struct stat info = StatOf(path);
  EXPECT_EQ(info.st_uid, Colleague);
  EXPECT_EQ(info.st_gid, Staff);
  EXPECT_EQ(info.st_mode & 07777, 0660u);
  EXPECT_EQ(ReadBytes(path).size(), ClientRecordSize);
}

TEST_F(SharedFolderSaveTest, AccessControlListAndAttributesAreKept) {
  SKIP_UNLESS_ROOT();
  if (std::system("command -v setfacl >/dev/null && command -v getfacl >/dev/null") != 0) {
    std::printf("SKIPPED: setfacl is not installed (apt-get install acl)\n");
    GTEST_SKIP() << "no setfacl";
  }
  std::string path = Old("p.VRN", 0640, Nobody, Staff);
  std::string acl = Dir.File("acl.txt");
  ASSERT_EQ(std::system(("setfacl -m u:12345:rw,g::r--,m::rw '" + path + "'").c_str()), 0);
  ASSERT_EQ(::setxattr(path.c_str(), "user.clinic", "room 2", 6, 0), 0);
  ASSERT_EQ(std::system(("getfacl -cp '" + path + "' >'" + acl + "'").c_str()), 0);
  std::string before = ReadBytes(acl);
  ASSERT_NE(before.find("group::r--"), std::string::npos) << before;

  EXPECT_EQ(SaveAsUser(Colleague, {OtherGroup}, path).find("error"), std::string::npos);
  ASSERT_EQ(std::system(("getfacl -cp '" + path + "' >'" + acl + "'").c_str()), 0);
  // The owner changed (the colleague saved it); every other entry is as it was.
  std::string after = ReadBytes(acl);
  EXPECT_EQ(after, before) << after;
  char value[16] = {};
  EXPECT_EQ(::getxattr(path.c_str(), "user.clinic", value, sizeof value), 6);
  EXPECT_STREQ(value, "room 2");
  EXPECT_EQ(ReadBytes(path).size(), ClientRecordSize);
}

TEST_F(SharedFolderSaveTest, AReadOnlyFileIsRefused) {
  std::string path = Old("p.VRN", 0444, ::geteuid(), ::getegid());
  EXPECT_EQ(SaveNewRecord(path), "error: the file is read-only");
  EXPECT_EQ(ReadBytes(path), "old record");
  if (::geteuid() != 0) return;
  std::string theirs = Old("theirs.VRN", 0644, Nobody, Staff);  // writable for its owner only
  EXPECT_EQ(SaveAsUser(Colleague, {Staff}, theirs), "error: the file is read-only");
  EXPECT_EQ(ReadBytes(theirs), "old record");
  EXPECT_EQ(FilesIn(Dir.Path()), 2u);
}

TEST_F(SharedFolderSaveTest, AWritableFileInAReadOnlyFolderNamesTheFolder) {
  SKIP_UNLESS_ROOT();
  std::string folder = Dir.File("closed");
  std::filesystem::create_directory(folder);
  std::string path = folder + "/p.VRN";
  WriteBytes(path, "old record");
  ASSERT_EQ(::chown(path.c_str(), Colleague, Staff), 0);
  ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
  EXPECT_EQ(SaveAsUser(Colleague, {Staff}, path),
            "error: the folder \"" + folder + "/\" cannot be written: Permission denied");
  EXPECT_EQ(ReadBytes(path), "old record");
}

TEST_F(SharedFolderSaveTest, EveryNameOfALinkedFileSeesTheSavedRecord) {
  std::string path = Old("p.VRN", 0640, ::geteuid(), ::getegid());
  std::string other = Dir.File("today.VRN");
  ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);
  ino_t inode = StatOf(path).st_ino;
  EXPECT_EQ(SaveNewRecord(path), "");
  EXPECT_EQ(StatOf(path).st_ino, inode);
  EXPECT_EQ(StatOf(path).st_nlink, 2u);
  EXPECT_EQ(ReadBytes(other), ReadBytes(path));
  EXPECT_EQ(ReadBytes(other).size(), ClientRecordSize);
  EXPECT_EQ(FilesIn(Dir.Path()), 2u);
}

pid_t DeadProcess() {
  pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

void MakeOld(const std::string& path) {
  struct timespec times[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
  ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// Only the temporary files of writers that are surely gone go: no such
// process here, and untouched for longer than a save could take anywhere.
TEST_F(SharedFolderSaveTest, LeftoversOfDeadWritersGoAtTheNextSave) {
  std::string dead = std::to_string(DeadProcess()), alive = std::to_string(::getppid());
  struct Case {
    std::string Name;
    bool Old;
    bool Goes;
  };
  const Case cases[] = {{"p.VRN.tmp-" + dead + "-0", true, true},      {"other.VRN.tmp-" + dead + "-12", true, true},
                        {"p.VRN.tmp-" + dead + "-1", false, false},    {"p.VRN.tmp-" + alive + "-0", true, false},
                        {"p.VRN.tmp-" + dead + "-1.bak", true, false}, {"p.VRN.tmp-" + dead + "x-1", true, false},
                        {".tmp-" + dead + "-1", true, false},          {"p.VRN.tmp--1", true, false}};
  for (const Case& c : cases) {
    WriteBytes(Dir.File(c.Name), "a whole patient record");
    if (c.Old) MakeOld(Dir.File(c.Name));
  }
  std::filesystem::create_directory(Dir.File("d.tmp-" + dead + "-2"));
  MakeOld(Dir.File("d.tmp-" + dead + "-2"));
  EXPECT_EQ(SaveNewRecord(Dir.File("p.VRN")), "");
  for (const Case& c : cases) EXPECT_EQ(std::filesystem::exists(Dir.File(c.Name)), !c.Goes) << c.Name;
  EXPECT_TRUE(std::filesystem::is_directory(Dir.File("d.tmp-" + dead + "-2")));
}

// Someone else's files under the names a save would take are left alone.
TEST_F(SharedFolderSaveTest, ATakenTemporaryNameIsPassedOver) {
  std::string path = Dir.File("p.VRN");
  for (int n = 0; n < 60; ++n) WriteBytes(path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(n), "x");
  EXPECT_EQ(SaveNewRecord(path), "");
  EXPECT_EQ(ReadBytes(path).size(), ClientRecordSize);
  EXPECT_EQ(FilesIn(Dir.Path()), 61u);
  EXPECT_EQ(ReadBytes(path + ".tmp-" + std::to_string(::getpid()) + "-0"), "x");
}

// Another user of the shared folder puts a symbolic link where a patient
// file was, or where a folder on the way was, to a file of the clinician's
// own: the clinician's save refuses it and writes nothing. A link of the
// clinician's own, or the system's, leads on as it always has.
TEST_F(SharedFolderSaveTest, ALinkIsFollowedOnlyWhenItIsTheUsersOrTheSystems) {
  SKIP_UNLESS_ROOT();
  constexpr uid_t Clinician = 12347;
  const std::string home = Dir.File("home");
  std::filesystem::create_directory(home);
  ASSERT_EQ(::chown(home.c_str(), Clinician, Staff), 0);
  ASSERT_EQ(::chmod(home.c_str(), 0700), 0);
  const std::string notes = Old("home/notes.txt", 0600, Clinician, Staff);
  std::filesystem::create_directory(Dir.File("sub"));
  const struct {
    const char* Name;  // of the link in the shared folder
    std::string To;
    uid_t Owner;
    bool Written;
  } cases[] = {
      {"Brook.VRN", notes, Colleague, false},
      {"sub/Brook.VRN", notes, Nobody, false},
      {"Mine.VRN", notes, Clinician, true},
      {"System.VRN", notes, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteBytes(notes, "private notes");
    const std::string link = Dir.File(c.Name);
    std::filesystem::create_symlink(c.To, link);
    ASSERT_EQ(::lchown(link.c_str(), c.Owner, Staff), 0);
    const std::string said = SaveAsUser(Clinician, {Staff}, link);
    if (c.Written) {
      EXPECT_EQ(said, "");
      EXPECT_EQ(ReadBytes(notes).size(), ClientRecordSize);
    } else {
      EXPECT_NE(said.find("is a symbolic link that belongs to another user"), std::string::npos) << said;
      EXPECT_NE(said.find(link), std::string::npos) << said;
      EXPECT_EQ(ReadBytes(notes), "private notes");
    }
    std::filesystem::remove(link);
  }
  // A folder on the way that another user turned into a link.
  WriteBytes(notes, "private notes");
  std::filesystem::remove(Dir.File("sub"));
  std::filesystem::create_directory_symlink(home, Dir.File("sub"));
  ASSERT_EQ(::lchown(Dir.File("sub").c_str(), Colleague, Staff), 0);
  EXPECT_NE(SaveAsUser(Clinician, {Staff}, Dir.File("sub/notes.txt")).find("belongs to another user"),
            std::string::npos);
  EXPECT_EQ(ReadBytes(notes), "private notes");
}

}  // namespace
}  // namespace vorn
