# The presentation's own sources, room by room: the one list that every
# player is made from. Each room's library (package/CMakeLists.txt, ...)
# takes its files from here, and so does the DOS player (dos/), a project
# of its own that compiles them with another compiler. A new file of the
# presentation goes here, and every player has it.
#
# PLACARD_CORE_ROOMS names the folders, lowest first; PLACARD_CORE_<ROOM>
# lists each one's sources, relative to its folder. Included by the top
# folder and by dos/CMakeLists.txt.
set(PLACARD_CORE_ROOMS package picture viewer textpage driver)
set(PLACARD_CORE_PACKAGE
	package_offset.cpp
	package_records.cpp
	package_stream.cpp
	presentation.cpp
)
set(PLACARD_CORE_PICTURE picture_decoder.cpp)
set(PLACARD_CORE_VIEWER
	line_cursor.cpp
	text_viewer.cpp
	text_window.cpp
)
set(PLACARD_CORE_TEXTPAGE text_page.cpp)
set(PLACARD_CORE_DRIVER driver.cpp)
