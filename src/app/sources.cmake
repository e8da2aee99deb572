add_executable(skyway src/app/main.cpp)
target_link_libraries(skyway PRIVATE skyway_game)
skyway_warnings(skyway)
