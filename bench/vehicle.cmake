skyway_bench(vehicle_bench bench/vehicle/VehicleBench.cpp)
