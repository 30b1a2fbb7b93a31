// Training sample for the prediction caches: a multi-project build script,
// written for this purpose.
import java.io.File
import java.util.Properties

pluginManagement {
  repositories {
    gradlePluginPortal()
    google()
    mavenCentral()
  }
  includeBuild("build-logic")
}

plugins {
  id("org.gradle.toolchains.foojay-resolver-convention") version "0.8.0"
  id("com.android.application") version "8.5.0" apply false
  kotlin("android") version "2.0.0" apply false
}

dependencyResolutionManagement {
  repositoriesMode.set(RepositoriesMode.FAIL_ON_PROJECT_REPOS)
  repositories {
    google()
    mavenCentral()
    maven {
      url = uri("https://example.org/maven")
      content { includeGroupByRegex("org\\.example.*") }
    }
  }
  versionCatalogs {
    create("libs") {
      version("kotlin", "2.0.0")
      library("coroutines-core", "org.jetbrains.kotlinx", "kotlinx-coroutines-core").version("1.8.1")
      bundle("testing", listOf("junit", "truth"))
    }
  }
}

rootProject.name = "example-app"

val localProps =
    Properties().apply {
      val file = File(rootDir, "local.properties")
      if (file.exists()) file.inputStream().use { load(it) }
    }

val includeSamples: Boolean = localProps.getProperty("samples.enabled", "false").toBoolean()

include(":app", ":core", ":bridge")
include(":modules:contacts", ":modules:notifications")

if (includeSamples) {
  file("samples").listFiles { f -> f.isDirectory && File(f, "build.gradle.kts").exists() }?.forEach { dir ->
    include(":samples:${dir.name}")
    project(":samples:${dir.name}").projectDir = dir
  }
}

gradle.beforeProject {
  extra["ciBuild"] = System.getenv("CI") == "true"
  tasks.withType<Test>().configureEach {
    maxParallelForks = (Runtime.getRuntime().availableProcessors() / 2).coerceAtLeast(1)
    testLogging { events("failed", "skipped") }
  }
}

tasks.register<Delete>("cleanAll") {
  group = "build"
  description = "Deletes every project's build directory"
  delete(rootProject.allprojects.map { it.layout.buildDirectory })
}

val versionName: String by extra { "1.4.${System.getenv("BUILD_NUMBER") ?: "0"}" }
