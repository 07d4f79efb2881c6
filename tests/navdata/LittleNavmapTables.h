#pragma once

// The tables of a Little Navmap database that Routemill reads, with the
// columns around them that such a database has and the indexes it keeps on
// ident: tests and benchmarks fill them with points of their own making.
inline constexpr const char* LITTLE_NAVMAP_TABLES = R"(
CREATE TABLE metadata (db_version_major integer not null, db_version_minor integer not null,
    last_load_timestamp varchar(100), has_sid_star integer, airac_cycle varchar(10),
    valid_through varchar(30), data_source varchar(10), compiler_version varchar(10));
CREATE TABLE airport (airport_id integer primary key, file_id integer not null, ident varchar(10) not null,
    icao varchar(10), iata varchar(10), faa varchar(10), local varchar(10), name varchar(50),
    city varchar(50), state varchar(50), country varchar(50), region varchar(4), type integer,
    num_runways integer, longest_runway_length integer, mag_var double, tower_frequency integer,
    altitude integer not null, lonx double not null, laty double not null);
CREATE TABLE waypoint (waypoint_id integer primary key, file_id integer not null, nav_id integer,
    ident varchar(5), region varchar(2), airport_id integer, airport_ident varchar(4),
    artificial integer, type varchar(15), arinc_type varchar(4), num_victor_airway integer,
    num_jet_airway integer, mag_var double, lonx double not null, laty double not null);
CREATE TABLE vor (vor_id integer primary key, file_id integer not null, ident varchar(5),
    name varchar(50), region varchar(2), type varchar(15), frequency integer, channel varchar(5),
    range integer, mag_var double, dme_only integer, dme_altitude integer, dme_lonx double,
    dme_laty double, airport_id integer, airport_ident varchar(4), altitude integer,
    lonx double not null, laty double not null);
CREATE TABLE ndb (ndb_id integer primary key, file_id integer not null, ident varchar(5),
    name varchar(50), region varchar(2), type varchar(15), frequency integer, range integer,
    mag_var double, airport_id integer, airport_ident varchar(4), altitude integer,
    lonx double not null, laty double not null);
CREATE INDEX idx_airport_ident ON airport(ident);
CREATE INDEX idx_airport_icao ON airport(icao);
CREATE INDEX idx_waypoint_ident ON waypoint(ident);
CREATE INDEX idx_vor_ident ON vor(ident);
CREATE INDEX idx_ndb_ident ON ndb(ident);
)";
