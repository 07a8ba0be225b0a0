# One stw_asan_test line per reader of outside files (see cmake/StirwenFolders.cmake).
