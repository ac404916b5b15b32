// Removing a tree never reaches through a link, and leaves nothing of the tree.

#include "process/tree_removal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/lifecycle/suite_run.h"

namespace {

namespace fs = std::filesystem;

// Links to a folder and a file outside, nested and at the top, are removed as links only.
TEST(RemoveTree, RemovesLinksNotWhatTheyPointTo) {
    const support::RunFolder folder;
    const std::string outside_before = lifecycle::describe_tree(folder.outside());
    const fs::path tree = folder.tmp() / "tree";
    fs::create_directories(tree / "a" / "b");
    std::ofstream(tree / "a" / "b" / "file") << "inside";
    fs::create_directory_symlink(folder.outside(), tree / "a" / "to_folder");
    fs::create_symlink(folder.outside() / "kept.txt", tree / "a" / "b" / "to_file");
    fs::create_directory_symlink(folder.outside(), folder.tmp() / "top_link");

    EXPECT_EQ(process::remove_tree(tree.string()), 0);
    EXPECT_EQ(process::remove_tree((folder.tmp() / "top_link").string()), 0);
    EXPECT_EQ(lifecycle::entries_in(folder.tmp()), std::vector<std::string>{});
    EXPECT_EQ(lifecycle::describe_tree(folder.outside()), outside_before);
}

// A path that is already gone is nothing to remove.
TEST(RemoveTree, MissingPathIsDone) {
    const support::RunFolder folder;
    EXPECT_EQ(process::remove_tree((folder.tmp() / "never_made").string()), 0);
    EXPECT_EQ(process::remove_tree((folder.tmp() / "no_parent" / "x").string()), 0);
}

}  // namespace
