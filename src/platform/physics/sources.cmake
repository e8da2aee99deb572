list(APPEND SKYWAY_PLATFORM_SOURCES
  src/platform/physics/Collider.cpp
  src/platform/physics/DynamicsWorld.cpp
  src/platform/physics/MeshCollider.cpp
  src/platform/physics/PhysicsContacts.cpp
  src/platform/physics/PhysicsQueries.cpp
  src/platform/physics/PhysicsWorld.cpp
  src/platform/physics/Rigidbody.cpp
  src/platform/physics/Shapes.cpp
  src/platform/physics/Terrain.cpp
  src/platform/physics/TerrainCollider.cpp
  src/platform/physics/TerrainData.cpp
  src/platform/physics/WheelCollider.cpp
  src/platform/physics/WheelGroundQuery.cpp
  src/platform/physics/WheelSolver.cpp
  src/platform/physics/WheelSpin.cpp
  src/platform/physics/WheelTypes.cpp
)
