# The game library holds the command line and the run set-up too, so tests can drive them.
target_sources(skyway_game PRIVATE
  src/app/GameHost.cpp
)
add_executable(skyway src/app/main.cpp)
target_link_libraries(skyway PRIVATE skyway_game)
skyway_warnings(skyway)
