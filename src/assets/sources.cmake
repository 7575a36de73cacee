# Files of this folder: see src/CMakeLists.txt.
